#include <atomic>

#include "platform/portal/desktop_input.h"
#include "platform/portal/portal_connection.h"

namespace klikomat {

namespace {

constexpr char kGlobalShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kStopShortcutId[] = "stop";

// One GlobalShortcuts session holding the stop shortcut; the desktop lets
// the user change its key in its own settings.
class PortalStopKey final : public GlobalStopKey {
public:
    PortalStopKey(std::unique_ptr<PortalConnection> portal, std::string session, std::function<void()> onPressed)
        : m_portal(std::move(portal)), m_session(std::move(session)), m_onPressed(std::move(onPressed)) {
        m_activated = m_portal->Subscribe(kGlobalShortcuts, "Activated", kPortalObjectPath, [this](GVariant* p) {
            const gchar* session = nullptr;
            const gchar* id = nullptr;
            g_variant_get(p, "(&o&st@a{sv})", &session, &id, nullptr, nullptr);
            if (m_session == session && g_strcmp0(id, kStopShortcutId) == 0) m_onPressed();
        });
    }

    ~PortalStopKey() override {
        m_portal->Unsubscribe(m_activated);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_portal->Bus(), kPortalBusName, m_session.c_str(),
                                                      "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
        if (reply != nullptr) g_variant_unref(reply);
        g_clear_error(&error);
    }

private:
    std::unique_ptr<PortalConnection> m_portal;
    std::string m_session;
    std::function<void()> m_onPressed;
    unsigned m_activated = 0;
};

}  // namespace

std::unique_ptr<GlobalStopKey> OpenPortalStopKey(const std::string& preferredTrigger, std::function<void()> onPressed) {
    try {
        auto portal = std::make_unique<PortalConnection>();
        // Most desktops have no such portal yet (mutter 43 for one).
        if (!portal->Version(kGlobalShortcuts)) return nullptr;

        const std::string sessionToken = portal->NewToken();
        PortalResponse created = portal->Request(kGlobalShortcuts, "CreateSession", [&](const char* token) {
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
            return nullptr;
        }
        const std::string session = handle;

        PortalResponse bound = portal->Request(kGlobalShortcuts, "BindShortcuts", [&](const char* token) {
            GVariantBuilder shortcut;
            g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string("Stop the Klikomat run"));
            g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger",
                                  g_variant_new_string(preferredTrigger.c_str()));
            GVariantBuilder shortcuts;
            g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
            g_variant_builder_add(&shortcuts, "(sa{sv})", kStopShortcutId, &shortcut);
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            return g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, "", &options);
        });
        if (bound.code != 0) return nullptr;
        return std::make_unique<PortalStopKey>(std::move(portal), session, std::move(onPressed));
    } catch (const PortalError&) {
        return nullptr;
    }
}

}  // namespace klikomat
