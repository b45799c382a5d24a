/*
 * Sets up a screen cast over D-Bus when constructed, then takes each picture by running a
 * GStreamer command. The constructor creates a session, records the monitor into a stream and
 * starts it, and the stream's signal delivers the node number every later shot reads from.
 * Failures during setup throw, while a failed shot only returns nothing.
 */
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/rgb_image.h"
#include "tests/support/session_bus.h"

namespace klikomat::testing {

// The pixels of mutter's monitor "Meta-0" as it shows them, through a screen
// cast of mutter's own interface (which asks nobody), read one frame at a time
// by GStreamer's PipeWire source. The pointer is left out.
class MutterScreen {
public:
    // runDir: the desktop's XDG_RUNTIME_DIR, where its PipeWire listens.
    MutterScreen(const std::string& busAddress, std::string runDir, int width, int height)
        : m_run(std::move(runDir)), m_width(width), m_height(height) {
        m_bus = ConnectToBus(busAddress);

        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        GVariant* reply = Call("/org/gnome/Mutter/ScreenCast", kScreenCast, "CreateSession",
                               g_variant_new("(a{sv})", &options), "(o)");
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        m_session = path;
        g_variant_unref(reply);
        // The g_variant_new call above consumed the builder, so it has to be initialised again
        // before its second use.
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        reply = Call(m_session.c_str(), "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                     g_variant_new("(sa{sv})", "Meta-0", &options), "(o)");
        // "&o" lends a pointer into the reply, so the path is copied into a string before the
        // reply is unreferenced.
        g_variant_get(reply, "(&o)", &path);
        const std::string stream = path;
        g_variant_unref(reply);

        // The stream's PipeWire node comes in a signal once the session starts.
        const guint subscription = g_dbus_connection_signal_subscribe(
            m_bus, nullptr, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", stream.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) { g_variant_get(parameters, "(u)", static_cast<guint32*>(data)); },
            &m_node, nullptr);
        // Subscribing comes before Start, or the signal could pass unheard. The handler writes
        // m_node only when the main context is iterated below.
        g_variant_unref(Call(m_session.c_str(), "org.gnome.Mutter.ScreenCast.Session", "Start", nullptr, nullptr));
        // The iteration does not block (FALSE), so the deadline is checked even when no event
        // arrives.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_node == 0 && std::chrono::steady_clock::now() < giveUp) g_main_context_iteration(nullptr, FALSE);
        // The handler holds the address of m_node, so it is removed before a throw can end this
        // object.
        g_dbus_connection_signal_unsubscribe(m_bus, subscription);
        if (m_node == 0) throw std::runtime_error("mutter's screen cast gave no PipeWire stream");
    }

    ~MutterScreen() {
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }
    // A copy would close and unreference the same connection twice.
    MutterScreen(const MutterScreen&) = delete;
    MutterScreen& operator=(const MutterScreen&) = delete;

    // One frame of the monitor; nothing when GStreamer could not take one.
    std::optional<RgbImage> Shot() const {
        // The pixels travel on standard output, so -q and the dropped standard error keep messages
        // out of them.
        const std::string command =
            "XDG_RUNTIME_DIR='" + m_run + "' gst-launch-1.0 -q pipewiresrc path=" + std::to_string(m_node) +
            " num-buffers=1 ! videoconvert ! video/x-raw,format=RGB,width=" + std::to_string(m_width) +
            ",height=" + std::to_string(m_height) + " ! fdsink 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return std::nullopt;
        RgbImage image;
        image.width = m_width;
        image.height = m_height;
        // Three bytes a pixel: 1024x768 gives 2359296 bytes.
        image.pixels.resize(static_cast<std::size_t>(m_width) * m_height * 3);
        const std::size_t read = std::fread(image.pixels.data(), 1, image.pixels.size(), pipe);
        // pclose comes first in the condition so that the child is reaped even after a short read.
        if (pclose(pipe) != 0 || read != image.pixels.size()) return std::nullopt;
        return image;
    }

private:
    static constexpr char kScreenCast[] = "org.gnome.Mutter.ScreenCast";

    // Takes ownership of error: the message is copied before the error is freed.
    static std::runtime_error Failure(const std::string& what, GError* error) {
        const std::string message = what + ": " + (error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return std::runtime_error(message);
    }

    // The caller owns the returned reply and must unreference it. A null replyType accepts a reply
    // of whatever type.
    GVariant* Call(const char* path, const char* interface, const char* method, GVariant* parameters,
                   const char* replyType) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, kScreenCast, path, interface, method, parameters,
                                                      replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
        if (reply == nullptr) throw Failure(std::string("mutter ") + method, error);
        return reply;
    }

    std::string m_run;
    int m_width;
    int m_height;
    GDBusConnection* m_bus = nullptr;
    std::string m_session;
    // Zero means that no node has been announced yet.
    guint32 m_node = 0;
};

}  // namespace klikomat::testing
