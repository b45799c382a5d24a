#pragma once

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "tests/support/session_bus.h"

namespace klikomat::testing {

// The calls made to an interface of the desktop portal on a test desktop's
// bus, counted by method, as a bus monitor sees them pass (the tests' buses
// allow monitoring). Counts from when it is made until it goes.
class PortalCalls {
public:
    PortalCalls(const std::string& busAddress, const std::string& interface) {
        m_bus = ConnectToBus(busAddress);
        GError* error = nullptr;
        m_filter = g_dbus_connection_add_filter(m_bus, &PortalCalls::Seen, this, nullptr);
        const std::string rule = "type='method_call',interface='" + interface + "'";
        const gchar* rules[] = {rule.c_str(), nullptr};
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
            g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (reply == nullptr) throw Failure("cannot monitor the bus", error);
        g_variant_unref(reply);
    }
    ~PortalCalls() {
        g_dbus_connection_remove_filter(m_bus, m_filter);
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }
    PortalCalls(const PortalCalls&) = delete;
    PortalCalls& operator=(const PortalCalls&) = delete;

    // How many calls of the method have passed.
    int Count(const std::string& method) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_counts.find(method);
        return found == m_counts.end() ? 0 : found->second;
    }

    // The methods whose names start so, each with its count: "NotifyPointer".
    std::string Summary(const std::string& prefix = "") const {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (const auto& [method, count] : m_counts) {
            if (method.starts_with(prefix)) text += method + " " + std::to_string(count) + "\n";
        }
        return text;
    }

private:
    static std::runtime_error Failure(const std::string& what, GError* error) {
        const std::string message = "portal calls: " + what + ": " + (error != nullptr ? error->message : "?");
        g_clear_error(&error);
        return std::runtime_error(message);
    }

    // On GDBus's worker thread: a monitor's messages are none of its own, so
    // each is counted and dropped.
    static GDBusMessage* Seen(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
        auto& self = *static_cast<PortalCalls*>(data);
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            const char* member = g_dbus_message_get_member(message);
            std::lock_guard lock(self.m_mutex);
            if (member != nullptr) ++self.m_counts[member];
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection* m_bus = nullptr;
    unsigned m_filter = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_counts;
};

}  // namespace klikomat::testing
