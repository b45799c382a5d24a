#include "platform/portal/desktop_quirks.h"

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

}  // namespace

// The portal starts its backends as it needs them: by the time a session is
// open, the one that serves it is on the bus.
PortalQuirks QuirksOfDesktop(PortalConnection& portal) {
    const bool kde = NameHasOwner(portal.Bus(), kKdeBackend);
    return {.bindingOpensSettings = kde, .wheelAsPlainAxis = kde};
}

}  // namespace klikomat
