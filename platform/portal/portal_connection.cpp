/*
 * Keeps a private D-Bus connection to the desktop portal and turns its signal-based answers into
 * blocking calls. One thread runs a GLib loop on the connection's own context; subscriptions are
 * added and removed there, so signal callbacks also run there. A request subscribes, makes its
 * call, then sleeps on a condition variable until the bus thread stores the answer or flags that
 * the portal or the bus is gone. The mutex guards that handover. Code that holds it must not wait
 * for the bus thread, whose callbacks take the same lock.
 */
#include "platform/portal/portal_connection.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cstdlib>

#include <future>

namespace klikomat {

namespace {

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// The session bus of DBUS_SESSION_BUS_ADDRESS, else the one in the runtime
// directory; never one started on the spot (GIO would launch a bus of its own
// for an X display, left running after we are gone).
std::string SessionBusAddress() {
    // An empty variable counts as unset. With neither variable usable the result is empty, which
    // the constructor turns into a PortalError.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    // Something other than a socket at that path is treated as no bus.
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    // D-Bus addresses reserve some characters, so a space in the path becomes %20; /run/user/1000
    // gives unix:path=/run/user/1000/bus.
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    const std::string result = std::string("unix:path=") + escaped;
    g_free(escaped);
    return result;
}

// GDBus passes back only an untyped pointer, here the heap-allocated std::function made in
// SubscribeFrom.
void RunSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer callback) {
    (*static_cast<std::function<void(GVariant*)>*>(callback))(parameters);
}

// GDBus calls this once it is finished with a subscription, so nothing else may delete the
// callback.
void DeleteCallback(gpointer callback) { delete static_cast<std::function<void(GVariant*)>*>(callback); }

}  // namespace

void PostToUiThread(GSourceFunc work, gpointer data, GDestroyNotify destroy) {
    // g_main_context_invoke would run work right here whenever this thread
    // could take the default context for a moment.
    GSource* source = g_idle_source_new();
    // Idle sources start at a lower priority and would wait behind the toolkit's ordinary events.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, work, data, destroy);
    g_source_attach(source, nullptr);
    // The context holds its own reference after the attach, so this drops only ours.
    g_source_unref(source);
}

// A new thread inherits the signal mask of its creator, so the object must live until the threads
// have been started. The previous mask is restored, not cleared, which lets these nest.
SignalsBlockedHere::SignalsBlockedHere() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &m_previous);
}

SignalsBlockedHere::~SignalsBlockedHere() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

PortalConnection::PortalConnection() {
    SignalsBlockedHere blocked;
    const std::string address = SessionBusAddress();
    if (address.empty()) throw PortalError("there is no session bus");
    GError* raw = nullptr;
    // Signals of the connection (its closing, and every subscription made on
    // the bus thread) are dispatched by this context.
    m_context = g_main_context_new();
    // GDBus binds the connection to the context that is thread default while it is created, hence
    // the push before and the pop after, on the same thread.
    g_main_context_push_thread_default(m_context);
    m_bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw);
    g_main_context_pop_thread_default(m_context);
    if (m_bus == nullptr) {
        ErrorPtr error(raw);
        g_main_context_unref(m_context);
        throw PortalError("cannot connect to the session bus (" + std::string(error->message) + ")");
    }
    // Losing the bus must end in OnClosed and a failed request, not in the end of the process.
    g_dbus_connection_set_exit_on_close(m_bus, FALSE);
    g_signal_connect(m_bus, "closed", G_CALLBACK(&PortalConnection::OnClosed), this);
    m_loop = g_main_loop_new(m_context, FALSE);
    m_thread = std::thread([this] {
        g_main_context_push_thread_default(m_context);
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    });
    // The bus itself sends this signal, so Subscribe, which is tied to the portal as sender,
    // cannot be used. The last argument filters for changes of the portal's name only.
    SubscribeFrom(
        "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus", kPortalBusName,
        [this](GVariant* parameters) {
            const gchar* newOwner = nullptr;
            // The arguments are name, old owner and new owner; &s borrows the string from
            // parameters, so it is not freed. An empty new owner means the name was given up.
            g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &newOwner);
            if (newOwner != nullptr && *newOwner != '\0') return;
            std::lock_guard lock(m_mutex);
            m_portalGone = true;
            m_changed.notify_all();
        });
}

PortalConnection::~PortalConnection() {
    // Must come first: closing the bus below would otherwise call OnClosed on an object being
    // destroyed.
    g_signal_handlers_disconnect_by_data(m_bus, this);
    // The bus may outlive this connection in GDBus's own hands, and with it
    // the subscriptions and their callbacks: end them while the loop runs.
    RunOnBusThread([this] {
        for (unsigned id : m_subscriptions) g_dbus_connection_signal_unsubscribe(m_bus, id);
        m_subscriptions.clear();
    });
    g_main_loop_quit(m_loop);
    m_thread.join();
    g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
    g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
    g_object_unref(m_bus);
    // Subscriptions left free their callbacks when the context goes.
    while (g_main_context_iteration(m_context, FALSE)) {
    }
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void PortalConnection::OnClosed(GDBusConnection*, gboolean, GError*, gpointer self) {
    auto* connection = static_cast<PortalConnection*>(self);
    // Setting the flag under the lock keeps a waiter from missing the wake-up between testing its
    // condition and going to sleep.
    std::lock_guard lock(connection->m_mutex);
    connection->m_closed = true;
    connection->m_changed.notify_all();
}

// The job lives on the caller's stack, which is sound because the caller blocks until the promise
// is set. Called on the bus thread itself, the work runs at once instead of waiting for itself.
// Work queued before the loop starts runs once it does.
void PortalConnection::RunOnBusThread(const std::function<void()>& work) {
    struct Job {
        const std::function<void()>* work;
        std::promise<void> done;
    } job{&work, {}};
    std::future<void> done = job.done.get_future();
    g_main_context_invoke(
        m_context,
        [](gpointer data) -> gboolean {
            auto* job = static_cast<Job*>(data);
            (*job->work)();
            job->done.set_value();
            return G_SOURCE_REMOVE;
        },
        &job);
    done.wait();
}

unsigned PortalConnection::SubscribeFrom(const char* sender, const char* interface, const char* member,
                                         const char* path, const char* arg0,
                                         std::function<void(GVariant*)> onSignal) {
    unsigned id = 0;
    // Ownership passes to GDBus with the subscription; DeleteCallback frees it.
    auto* callback = new std::function<void(GVariant*)>(std::move(onSignal));
    // Subscribed on the bus thread, so that the signal is dispatched there.
    RunOnBusThread([&] {
        id = g_dbus_connection_signal_subscribe(m_bus, sender, interface, member, path, arg0,
                                                G_DBUS_SIGNAL_FLAGS_NONE, RunSignal, callback, DeleteCallback);
        m_subscriptions.push_back(id);
    });
    return id;
}

unsigned PortalConnection::Subscribe(const char* interface, const char* member, const char* path,
                                     std::function<void(GVariant*)> onSignal) {
    return SubscribeFrom(kPortalBusName, interface, member, path, nullptr, std::move(onSignal));
}

void PortalConnection::Unsubscribe(unsigned id) {
    RunOnBusThread([&] {
        g_dbus_connection_signal_unsubscribe(m_bus, id);
        // Keeps the destructor from ending the same subscription twice.
        std::erase(m_subscriptions, id);
    });
}

std::string PortalConnection::NewToken() { return "klikomat" + std::to_string(++m_tokens); }

std::optional<std::uint32_t> PortalConnection::UintProperty(const char* interface, const char* name) {
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        m_bus, kPortalBusName, kPortalObjectPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw);
    if (reply == nullptr) {
        g_clear_error(&raw);
        return std::nullopt;
    }
    VariantPtr owned(reply);
    GVariant* value = nullptr;
    // Unpacking v returns a new reference, so the value and the reply are released separately.
    g_variant_get(reply, "(v)", &value);
    VariantPtr version(value);
    // g_variant_get_uint32 requires exactly this type; a property of another type counts as
    // absent.
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return std::nullopt;
    return g_variant_get_uint32(value);
}

VariantPtr PortalConnection::Call(const char* interface, const char* method, GVariant* parameters,
                                  const GVariantType* replyType, int timeoutMs) {
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(m_bus, kPortalBusName, kPortalObjectPath, interface, method,
                                                  parameters, replyType, G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr,
                                                  &raw);
    if (reply == nullptr) {
        ErrorPtr error(raw);
        // Removes GDBus's prefix with the remote error name, leaving the readable message.
        g_dbus_error_strip_remote_error(error.get());
        throw PortalError(std::string(interface) + "." + method + " failed: " + error->message);
    }
    return VariantPtr(reply);
}

PortalResponse PortalConnection::Request(const char* interface, const char* method,
                                         const std::function<GVariant*(const char*)>& makeParameters) {
    const std::string token = NewToken();
    // The request path is worked out in advance from the unique name: the + 1 skips its colon and
    // dots become underscores. For :1.42 and the first token, the path ends in
    // /request/1_42/klikomat1.
    std::string sender = g_dbus_connection_get_unique_name(m_bus) + 1;
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    const std::string path = std::string(kPortalObjectPath) + "/request/" + sender + "/" + token;

    // Subscribed before the call: the answer may come before the call returns.
    PortalResponse response;
    // The handler writes to this and to response by reference, so each way out must unsubscribe
    // before these locals go.
    bool answered = false;
    const unsigned id =
        Subscribe("org.freedesktop.portal.Request", "Response", path.c_str(), [&](GVariant* parameters) {
            std::lock_guard lock(m_mutex);
            if (answered) return;
            GVariant* results = nullptr;
            // The @ hands over a new reference to the whole dictionary, which response.results
            // then owns.
            g_variant_get(parameters, "(u@a{sv})", &response.code, &results);
            response.results.reset(results);
            answered = true;
            m_changed.notify_all();
        });
    try {
        Call(interface, method, makeParameters(token.c_str()), G_VARIANT_TYPE("(o)"));
    } catch (...) {
        Unsubscribe(id);
        throw;
    }
    bool gone = false;
    {
        std::unique_lock lock(m_mutex);
        // There is no timeout, since the user may take any time over a dialog; only an answer or
        // the loss of portal or bus ends the wait.
        m_changed.wait(lock, [&] { return answered || m_portalGone || m_closed; });
        // An answer that did arrive counts even if the portal left right after it.
        gone = !answered;
    }
    // Runs after the lock is released: a handler on the bus thread may be waiting for the mutex,
    // and Unsubscribe waits for that thread.
    Unsubscribe(id);
    if (gone) throw PortalError(std::string("the desktop portal went away during ") + interface + "." + method);
    return response;
}

}  // namespace klikomat
