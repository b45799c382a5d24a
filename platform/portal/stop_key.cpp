#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "platform/portal/desktop_input.h"
#include "platform/portal/portal_connection.h"
#include "platform/stop_key.h"

namespace klikomat {

namespace {

constexpr char kGlobalShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kStopShortcutId[] = "stop";

// The stop shortcut, bound through a GlobalShortcuts session for as long as
// it is held; the desktop lets the user change its key in its own settings.
// Its presses arrive on a thread of the connection's and are passed on
// through a pipe, which the owner's loop watches.
class PortalStopKey final : public StopKey {
public:
    explicit PortalStopKey(const std::string& preferredTrigger) : StopKey(preferredTrigger) {
        if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) m_pipe[0] = m_pipe[1] = -1;
    }

    ~PortalStopKey() override {
        PortalStopKey::Release();
        for (int descriptor : m_pipe) {
            if (descriptor >= 0) close(descriptor);
        }
    }

    GrabResult Grab() override {
        if (m_held) return GrabResult::Grabbed;
        if (m_pipe[0] < 0) return GrabResult::Unavailable;
        try {
            auto portal = std::make_unique<PortalConnection>();
            // Most desktops have no such portal yet (mutter 43 for one).
            if (!portal->Version(kGlobalShortcuts)) return GrabResult::Unavailable;
            std::optional<std::string> session = BindStopShortcut(*portal);
            if (!session) return GrabResult::Unavailable;
            m_session = std::move(*session);
            m_portal = std::move(portal);
        } catch (const PortalError&) {
            return GrabResult::Unavailable;
        }
        m_activated = m_portal->Subscribe(kGlobalShortcuts, "Activated", kPortalObjectPath, [this](GVariant* p) {
            const gchar* session = nullptr;
            const gchar* id = nullptr;
            g_variant_get(p, "(&o&st@a{sv})", &session, &id, nullptr, nullptr);
            if (m_session == session && g_strcmp0(id, kStopShortcutId) == 0) {
                const char press = 1;
                [[maybe_unused]] const ssize_t written = write(m_pipe[1], &press, 1);
            }
        });
        m_held = true;
        return GrabResult::Grabbed;
    }

    // Closing the session unbinds the shortcut.
    void Release() override {
        if (!m_held) return;
        m_held = false;
        m_portal->Unsubscribe(m_activated);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_portal->Bus(), kPortalBusName, m_session.c_str(),
                                                      "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
        if (reply != nullptr) g_variant_unref(reply);
        g_clear_error(&error);
        m_portal.reset();
    }

    int Descriptor() const override { return m_pipe[0]; }

    bool TakePress() override {
        bool pressed = false;
        char presses[64];
        while (m_pipe[0] >= 0 && read(m_pipe[0], presses, sizeof presses) > 0) pressed = true;
        return pressed && m_held;
    }

    // The desktop decides which key it is.
    bool IsKeySymbol(unsigned long) const override { return false; }

private:
    // Where the desktop binds no shortcut, Klikomat --stop still works; the
    // run goes on without a word about it.
    std::string WhyUnavailable() const override { return {}; }

    // Creates the session and binds the shortcut in it; the session's handle,
    // or nothing where the desktop refused.
    std::optional<std::string> BindStopShortcut(PortalConnection& portal) const {
        const std::string sessionToken = portal.NewToken();
        PortalResponse created = portal.Request(kGlobalShortcuts, "CreateSession", [&](const char* token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
            return g_variant_new("(a{sv})", &options);
        });
        const gchar* handle = nullptr;
        if (created.code != 0 || created.results == nullptr ||
            !(g_variant_lookup(created.results.get(), "session_handle", "&s", &handle) ||
              g_variant_lookup(created.results.get(), "session_handle", "&o", &handle))) {
            return std::nullopt;
        }
        const std::string session = handle;

        PortalResponse bound = portal.Request(kGlobalShortcuts, "BindShortcuts", [&](const char* token) {
            GVariantBuilder shortcut;
            g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string("Stop the Klikomat run"));
            g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger", g_variant_new_string(Name().c_str()));
            GVariantBuilder shortcuts;
            g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
            g_variant_builder_add(&shortcuts, "(sa{sv})", kStopShortcutId, &shortcut);
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            return g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, "", &options);
        });
        if (bound.code != 0) return std::nullopt;
        return session;
    }

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<PortalConnection> m_portal;
    std::string m_session;
    unsigned m_activated = 0;
};

}  // namespace

std::unique_ptr<StopKey> OpenPortalStopKey(const std::string& preferredTrigger) {
    return std::make_unique<PortalStopKey>(preferredTrigger);
}

}  // namespace klikomat
