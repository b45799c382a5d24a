#include "platform/portal/desktop_quirks.h"

#include <cstdint>
#include <optional>

#include "platform/portal/portal_connection.h"

namespace klikomat {

namespace {

constexpr char kKdeBackend[] = "org.freedesktop.impl.portal.desktop.kde";

bool NameHasOwner(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

// A version property of the KDE backend's own interface, or nothing.
std::optional<std::uint32_t> KdeVersion(GDBusConnection* bus, const char* interface) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kKdeBackend, kPortalObjectPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", interface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
        nullptr);
    if (reply == nullptr) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<std::uint32_t> version;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) version = g_variant_get_uint32(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return version;
}

// Plasma 6's backend came with version 2 of its remote desktop (restore
// tokens), Plasma 5.27's has version 1; its shortcuts' version is 1 in
// both. A backend that does not say counts as Plasma 5: where unsure, the
// stop key goes unbound rather than a settings window opening over the
// program being clicked.
bool KdeBeforePlasma6(GDBusConnection* bus) {
    return KdeVersion(bus, "org.freedesktop.impl.portal.RemoteDesktop").value_or(1) < 2;
}

}  // namespace

// The portal starts its backends as it needs them: by the time a session is
// open, the one that serves it is on the bus.
PortalQuirks QuirksOfDesktop(PortalConnection& portal) {
    const bool kde = NameHasOwner(portal.Bus(), kKdeBackend);
    return {.bindingOpensSettings = kde && KdeBeforePlasma6(portal.Bus()), .wheelAsPlainAxis = kde,
            .grantsWithoutAsking = kde};
}

}  // namespace klikomat
