#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/input/linux_buttons.h"
#include "tests/support/session_bus.h"

namespace klikomat::testing {

// Where the portal's consent dialog has its controls on a 1024 x 768 monitor
// in the DejaVu fonts: GNOME 43's (GTK 3) and GNOME 48's (GTK 4, which
// remembers the answer unless told not to). GNOME 48's mutter drops the
// first press of a pointer on the dialog: a click on its text goes first.
// The margin is a point of the dialog beside any window of Klikomat's (whose
// main window mutter centres too): the pointer left there tells that the
// dialog shows.
struct ConsentDialogLayout {
    int interactionX, interactionY;  // the "Allow remote interaction" switch, off
    int shareX, shareY;
    int cancelX, cancelY;
    bool firstClickOnText;
    int textX, textY;
    int marginX, marginY;
};
inline constexpr ConsentDialogLayout kGnome43Dialog = {701, 456, 724, 256, 300, 256, false, 0, 0, 0, 0};
inline constexpr ConsentDialogLayout kGnome48Dialog = {767, 291, 794, 157, 232, 157, true, 512, 351, 200, 560};

// The dialog of the installed GNOME, by mutter's version.
inline ConsentDialogLayout InstalledConsentDialog() {
    int major = 0;
    if (FILE* version = popen("mutter --version 2>/dev/null", "r")) {
        if (std::fscanf(version, "mutter %d", &major) != 1) major = 0;
        pclose(version);
    }
    return major >= 48 ? kGnome48Dialog : kGnome43Dialog;
}

// A pointer of mutter's own remote-desktop interface, which asks nobody and
// reaches even the portal's dialog: the tests answer the portal with it, and
// move the pointer where they want it seen. Its session ends with the object.
class MutterPointer {
public:
    explicit MutterPointer(const std::string& busAddress, ConsentDialogLayout dialog = InstalledConsentDialog())
        : m_dialog(dialog) {
        m_bus = ConnectToBus(busAddress);

        GVariant* reply = Call(kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop", kRemoteDesktop, "CreateSession",
                               nullptr, "(o)");
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        m_session = path;
        g_variant_unref(reply);

        reply = Call(kRemoteDesktop, m_session.c_str(), "org.freedesktop.DBus.Properties", "Get",
                     g_variant_new("(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId"), "(v)");
        GVariant* id = nullptr;
        g_variant_get(reply, "(v)", &id);
        const std::string sessionId = g_variant_get_string(id, nullptr);
        g_variant_unref(id);
        g_variant_unref(reply);

        // Absolute motion needs a stream of the monitor.
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "remote-desktop-session-id", g_variant_new_string(sessionId.c_str()));
        reply = Call(kScreenCast, "/org/gnome/Mutter/ScreenCast", kScreenCast, "CreateSession",
                     g_variant_new("(a{sv})", &options), "(o)");
        g_variant_get(reply, "(&o)", &path);
        const std::string cast = path;
        g_variant_unref(reply);
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        reply = Call(kScreenCast, cast.c_str(), "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                     g_variant_new("(sa{sv})", "Meta-0", &options), "(o)");
        g_variant_get(reply, "(&o)", &path);
        m_stream = path;
        g_variant_unref(reply);

        Session("Start", nullptr);
        Pause(300);
    }

    ~MutterPointer() {
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }
    MutterPointer(const MutterPointer&) = delete;
    MutterPointer& operator=(const MutterPointer&) = delete;

    // Turns on "Allow remote interaction" and presses Share in the portal's
    // dialog, which must be showing (a full-screen client loses its activated
    // state when it appears).
    void GiveConsent() {
        ClickTextFirst();
        ClickAt(m_dialog.interactionX, m_dialog.interactionY);
        ClickAt(m_dialog.shareX, m_dialog.shareY);
    }

    // Presses Share leaving "Allow remote interaction" off: the screen is
    // shared, the pointer is not.
    void ShareScreenOnly() {
        ClickTextFirst();
        ClickAt(m_dialog.shareX, m_dialog.shareY);
    }

    // Presses Cancel in the portal's dialog. (Esc reaches the dialog only
    // after a click on it, and a click on its title starts a move that Esc
    // then cancels instead.)
    void RefuseConsent() {
        ClickTextFirst();
        ClickAt(m_dialog.cancelX, m_dialog.cancelY);
    }

    const ConsentDialogLayout& Dialog() const { return m_dialog; }

    // Puts the pointer on a pixel of the monitor.
    void MovePointer(int x, int y) {
        Move(x, y);
        Pause(100);
    }

    // A left click at a point of the monitor, as a hand on the mouse.
    void Click(int x, int y) { ClickAt(x, y); }

    // A key pressed and released on mutter's keyboard, by its evdev code
    // (Esc is 1).
    void TapKey(int code) {
        Session("NotifyKeyboardKeycode", g_variant_new("(ub)", static_cast<guint32>(code), TRUE));
        Session("NotifyKeyboardKeycode", g_variant_new("(ub)", static_cast<guint32>(code), FALSE));
        Pause(100);
    }

private:
    static constexpr char kRemoteDesktop[] = "org.gnome.Mutter.RemoteDesktop";
    static constexpr char kScreenCast[] = "org.gnome.Mutter.ScreenCast";

    static std::runtime_error Failure(const std::string& what, GError* error) {
        const std::string message = what + ": " + (error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return std::runtime_error(message);
    }

    static void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

    GVariant* Call(const char* name, const char* path, const char* interface, const char* method,
                   GVariant* parameters, const char* replyType) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, name, path, interface, method, parameters,
                                                      replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
        if (reply == nullptr) throw Failure(std::string("mutter ") + method, error);
        return reply;
    }

    void Session(const char* method, GVariant* parameters) {
        g_variant_unref(Call(kRemoteDesktop, m_session.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", method,
                             parameters, nullptr));
    }

    void Move(int x, int y) {
        Session("NotifyPointerMotionAbsolute", g_variant_new("(sdd)", m_stream.c_str(), double(x), double(y)));
    }

    void ClickTextFirst() {
        if (m_dialog.firstClickOnText) ClickAt(m_dialog.textX, m_dialog.textY);
    }

    void ClickAt(int x, int y) {
        Move(x, y);
        Pause(200);
        Session("NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(kEvdevLeftButton), TRUE));
        Session("NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(kEvdevLeftButton), FALSE));
        Pause(400);
    }

    ConsentDialogLayout m_dialog;
    GDBusConnection* m_bus = nullptr;
    std::string m_session;
    std::string m_stream;
};

}  // namespace klikomat::testing
