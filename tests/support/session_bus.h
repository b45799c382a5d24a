#pragma once

#include <gio/gio.h>

#include <stdexcept>
#include <string>

namespace klikomat::testing {

// A connection of the test's own to a private desktop's session bus, to be
// closed and unreferenced by the caller; throws when the bus does not answer.
inline GDBusConnection* ConnectToBus(const std::string& address) {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus == nullptr) {
        const std::string message = "cannot connect to the bus " + address + ": " +
                                    (error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
    return bus;
}

}  // namespace klikomat::testing
