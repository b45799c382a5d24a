/*
 * Opens a remote-desktop session over D-Bus in the constructor, then feeds key and pointer events
 * into it with blocking calls. Setup has a fixed order, CreateSession, SelectDevices, Start,
 * because the later two name the session handle that the first one yields. Those three go through
 * Request, which waits for a signal after the method reply; the input calls use Call alone and are
 * done when the reply arrives. Failed calls and refused requests end in a std::runtime_error.
 */
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/session_bus.h"

namespace klikomat::testing {

// A keyboard and a pointer of the desktop's remote-desktop portal, as a
// second program would have them: the tests press keys and move the pointer
// on the desktop with them. For desktops that ask nobody before a host
// program's session starts (KDE's). Its session ends with the object.
class PortalDevices {
public:
    explicit PortalDevices(const std::string& busAddress) : m_context(g_main_context_new()) {
        m_bus = ConnectToBus(busAddress);

        GVariant* created = Request("CreateSession", [](const char* token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string("keyboard"));
            return g_variant_new("(a{sv})", &options);
        });
        const gchar* handle = nullptr;
        // "&s" borrows the string from the results, so it must be copied into m_session before
        // they are released.
        if (!g_variant_lookup(created, "session_handle", "&s", &handle)) Fail("no session handle", nullptr);
        m_session = handle;
        g_variant_unref(created);

        // Nothing in these results is needed, but Request hands over a reference that has to be
        // dropped.
        g_variant_unref(Request("SelectDevices", [&](const char* token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            // The device types are bit flags: 1 | 2 asks for both with the value 3.
            g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kKeyboardDevice | kPointerDevice));
            return g_variant_new("(oa{sv})", m_session.c_str(), &options);
        }));
        g_variant_unref(Request("Start", [&](const char* token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            return g_variant_new("(osa{sv})", m_session.c_str(), "", &options);
        }));
    }

    ~PortalDevices() {
        // Closes the connection itself rather than only dropping a reference: leaving the bus is
        // what ends the session, as no call here closes it.
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
        g_main_context_unref(m_context);
    }
    PortalDevices(const PortalDevices&) = delete;
    PortalDevices& operator=(const PortalDevices&) = delete;

    // Presses and releases a key by its evdev code (F8 is 66).
    void Tap(int code) {
        // Each call waits for its reply, so the press has been answered before the release is
        // sent.
        Key(code, true);
        Key(code, false);
    }
    void Press(int code) { Key(code, true); }
    void Release(int code) { Key(code, false); }

    // Moves the pointer by a distance, as a hand on the mouse does (absolute
    // motion would need a screen cast).
    void MovePointerBy(double dx, double dy) {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_unref(Call("NotifyPointerMotion", g_variant_new("(oa{sv}dd)", m_session.c_str(), &options, dx, dy)));
    }

private:
    static constexpr std::uint32_t kKeyboardDevice = 1;
    static constexpr std::uint32_t kPointerDevice = 2;

    // Takes ownership of the error, and copies its message before freeing it. A null error leaves
    // just the text.
    [[noreturn]] static void Fail(const std::string& what, GError* error) {
        const std::string text = "portal devices: " + what + (error ? std::string(": ") + error->message : "");
        if (error) g_error_free(error);
        throw std::runtime_error(text);
    }

    void Key(int code, bool pressed) {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_unref(Call("NotifyKeyboardKeycode", g_variant_new("(oa{sv}iu)", m_session.c_str(), &options, code,
                                                                    pressed ? 1u : 0u)));
    }

    // Blocks for up to 10 seconds. A floating parameters value is consumed by the call; the reply
    // belongs to the caller, who must unref it.
    GVariant* Call(const char* method, GVariant* parameters) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.portal.Desktop",
                                                      "/org/freedesktop/portal/desktop",
                                                      "org.freedesktop.portal.RemoteDesktop", method, parameters,
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (reply == nullptr) Fail(method, error);
        return reply;
    }

    // Calls a method that answers through a Request's Response signal, and
    // returns the answer's results once granted.
    template <typename MakeParameters>
    GVariant* Request(const char* method, MakeParameters makeParameters) {
        // A fresh token gives each request its own object path: the constructor's three use kbd1,
        // kbd2 and kbd3.
        const std::string token = "kbd" + std::to_string(++m_tokens);
        // The portal derives the request's path from the caller's unique name without its colon
        // and with dots as underscores: ":1.42" becomes "1_42", so the first path ends in
        // "request/1_42/kbd1".
        std::string sender = g_dbus_connection_get_unique_name(m_bus) + 1;
        for (char& c : sender) {
            if (c == '.') c = '_';
        }
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        struct Answer {
            bool arrived = false;
            std::uint32_t code = 2;
            GVariant* results = nullptr;
        } answer;
        // The answer is dispatched in a context of our own, which only this
        // wait iterates.
        g_main_context_push_thread_default(m_context);
        // Subscribed before the call goes out, since the answer could otherwise pass unheard.
        // GDBus delivers the signal to the context that is the thread's default at this moment, so
        // the push has to come first.
        const unsigned id = g_dbus_connection_signal_subscribe(
            m_bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response", path.c_str(),
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) {
                auto& a = *static_cast<Answer*>(data);
                // "@a{sv}" yields a new reference, which keeps the results valid after the
                // signal's parameters are gone.
                g_variant_get(parameters, "(u@a{sv})", &a.code, &a.results);
                a.arrived = true;
            },
            &answer, nullptr);
        g_variant_unref(Call(method, makeParameters(token.c_str())));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The iteration doesn't block, so the 20 second limit is still checked when no signal
        // comes; the short sleep keeps the loop from spinning.
        while (!answer.arrived && std::chrono::steady_clock::now() < until) {
            if (!g_main_context_iteration(m_context, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The handler holds the address of the local answer, so it is removed before this function
        // returns or throws.
        g_dbus_connection_signal_unsubscribe(m_bus, id);
        g_main_context_pop_thread_default(m_context);
        // Only code 0 means granted. Results that came with another code are released here, as
        // Fail doesn't return.
        if (!answer.arrived || answer.code != 0) {
            if (answer.results) g_variant_unref(answer.results);
            Fail(std::string(method) + " was not granted", nullptr);
        }
        return answer.results;
    }

    GMainContext* m_context;
    GDBusConnection* m_bus = nullptr;
    std::string m_session;
    unsigned m_tokens = 0;
};

}  // namespace klikomat::testing
