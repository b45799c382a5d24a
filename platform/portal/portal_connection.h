#pragma once

// The desktop portal on the session bus, as the portal backends use it:
// requests answered by a Response signal, plain calls and signals. Private to
// the *_portal.cpp files.

#include <gio/gio.h>

#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace klikomat {

inline constexpr char kPortalBusName[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalObjectPath[] = "/org/freedesktop/portal/desktop";

struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// What a portal request answered: 0 granted, 1 cancelled by the user, 2 ended
// otherwise; results is an a{sv}.
struct PortalResponse {
    std::uint32_t code = 2;
    VariantPtr results;
};

// The portal's D-Bus errors, and a portal that went away mid-request.
class PortalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A private connection to the session bus with a thread of its own that
// dispatches the portal's signals, so that they arrive whether or not the
// caller runs a GLib main loop.
class PortalConnection {
public:
    // Throws PortalError when there is no session bus.
    PortalConnection();
    ~PortalConnection();
    PortalConnection(const PortalConnection&) = delete;
    PortalConnection& operator=(const PortalConnection&) = delete;

    GDBusConnection* Bus() const { return m_bus; }

    // The version property of a portal interface, or nothing when the portal
    // does not answer or lacks the interface.
    std::optional<std::uint32_t> Version(const char* interface) { return UintProperty(interface, "version"); }
    // Any unsigned property of the portal object, likewise.
    std::optional<std::uint32_t> UintProperty(const char* interface, const char* name);

    // Calls a portal method whose last argument is an a{sv} of options and
    // waits for the Response of the request it starts. makeParameters gets
    // the handle_token to put into the options. Throws PortalError when the
    // call fails or the portal leaves the bus before answering.
    PortalResponse Request(const char* interface, const char* method,
                           const std::function<GVariant*(const char* handleToken)>& makeParameters);

    // A plain method call on the portal object; throws PortalError.
    VariantPtr Call(const char* interface, const char* method, GVariant* parameters,
                    const GVariantType* replyType, int timeoutMs = 5000);

    // Runs onSignal (on this connection's thread) for every such signal of the
    // portal; returns the id for Unsubscribe.
    unsigned Subscribe(const char* interface, const char* member, const char* path,
                       std::function<void(GVariant* parameters)> onSignal);
    void Unsubscribe(unsigned id);

    // A token unique within this connection, for handle_token and
    // session_handle_token.
    std::string NewToken();

private:
    // Runs work on the connection's thread and waits for it.
    void RunOnBusThread(const std::function<void()>& work);
    unsigned SubscribeFrom(const char* sender, const char* interface, const char* member, const char* path,
                           const char* arg0, std::function<void(GVariant* parameters)> onSignal);
    static void OnClosed(GDBusConnection*, gboolean, GError*, gpointer self);

    GDBusConnection* m_bus = nullptr;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    unsigned m_tokens = 0;
    std::vector<unsigned> m_subscriptions;  // touched on the bus thread only
    // Guards what the bus thread hands to a waiting request.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;       // the bus went away
    bool m_portalGone = false;  // the portal left the bus
};

// Runs work on the UI thread: whichever thread iterates GLib's default main
// context (the toolkit's main loop). Always queued, never run in the calling
// thread, even when the UI thread happens not to be iterating just then.
void PostToUiThread(GSourceFunc work, gpointer data, GDestroyNotify destroy);

// Creates threads with every signal blocked, so that the process's stop
// signals keep reaching the thread that waits for them.
class SignalsBlockedHere {
public:
    SignalsBlockedHere();
    ~SignalsBlockedHere();
    SignalsBlockedHere(const SignalsBlockedHere&) = delete;
    SignalsBlockedHere& operator=(const SignalsBlockedHere&) = delete;

private:
    sigset_t m_previous;
};

}  // namespace klikomat
