#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/keys/run_key_name.h"
#include "platform/portal/desktop_input.h"
#include "platform/portal/desktop_quirks.h"
#include "platform/portal/portal_connection.h"
#include "platform/portal/stop_key.h"

namespace klikomat {

namespace {

constexpr char kGlobalShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kHostRegistry[] = "org.freedesktop.host.portal.Registry";

// What arrives through the key's pipe.
constexpr char kPressed = 'p';
constexpr char kReleased = 'u';
constexpr char kRefused = 'r';

// A shortcut as the desktop's shortcuts settings list it: the id it is bound
// by, what it does, and the key the desktop is asked to bind.
struct Shortcut {
    const char* id;
    const char* description;
    std::string trigger;
};

// The shortcuts of a run, each in a session of its own: the stop key, the
// start/stop key and the hold key, whose release counts too.
const Shortcut kStopShortcut = {"stop", "Stop the Klikomat run", {}};
const Shortcut kToggleShortcut = {"toggle", "Start or pause the Klikomat run", {}};
const Shortcut kHoldShortcut = {"hold", "Play the Klikomat run while held", {}};

// The pipe through which a binding's outcome and the presses reach the
// owner's loop; shared with the bindings, which may outlive the key.
class Pipe {
public:
    Pipe() {
        if (pipe2(m_ends, O_CLOEXEC | O_NONBLOCK) != 0) m_ends[0] = m_ends[1] = -1;
    }
    ~Pipe() {
        for (int end : m_ends) {
            if (end >= 0) close(end);
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool Open() const { return m_ends[0] >= 0; }
    int ReadEnd() const { return m_ends[0]; }
    void Send(char what) const { [[maybe_unused]] const ssize_t written = write(m_ends[1], &what, 1); }

private:
    int m_ends[2] = {-1, -1};
};

// One GlobalShortcuts session that binds a shortcut, from the grab that asks
// for it until the release that closes it. The desktop is asked on a thread
// of the binding's own, so that a desktop that takes its time (or asks its
// user) never holds up the window.
class Binding {
public:
    Binding(std::shared_ptr<const Pipe> pipe, Shortcut shortcut)
        : m_pipe(std::move(pipe)), m_shortcut(std::move(shortcut)) {}

    ~Binding() { CloseSession(); }

    // Asks the desktop; the outcome arrives through the pipe. The binding
    // keeps itself alive until the desktop has answered.
    static void Start(const std::shared_ptr<Binding>& binding) {
        SignalsBlockedHere blocked;
        std::thread([binding] { binding->Bind(); }).detach();
    }

    // No more presses or refusals from this binding; its session closes now,
    // or as soon as the desktop has opened it.
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
            if (!m_bound) return;
        }
        CloseSession();
    }

private:
    void Bind() {
        std::unique_ptr<PortalConnection> portal;
        std::optional<std::string> session;
        {
            // One binding at a time: GNOME asks about each in a dialog, and
            // two asked at once showed neither.
            static std::mutex turn;
            std::lock_guard inTurn(turn);
            try {
                if (!Released()) {
                    portal = std::make_unique<PortalConnection>();
                    RegisterApp(*portal);
                    session = OpenSession(*portal);
                }
            } catch (const PortalError&) {
            }
        }
        std::lock_guard lock(m_mutex);
        if (m_released) {
            // The run ended before the desktop answered: what it opened goes.
            m_portal = std::move(portal);
            if (session) m_session = std::move(*session);
            m_bound = true;
            return;
        }
        if (!session) {
            m_pipe->Send(kRefused);
            return;
        }
        m_portal = std::move(portal);
        m_session = std::move(*session);
        m_bound = true;
        // Deactivated comes at the key's release, which ends a hold key's hold.
        const auto forward = [this](char what) {
            return [this, what](GVariant* p) {
                const gchar* session = nullptr;
                const gchar* id = nullptr;
                g_variant_get(p, "(&o&st@a{sv})", &session, &id, nullptr, nullptr);
                std::lock_guard lock(m_mutex);
                if (!m_released && m_session == session && g_strcmp0(id, m_shortcut.id) == 0) m_pipe->Send(what);
            };
        };
        m_activated = m_portal->Subscribe(kGlobalShortcuts, "Activated", kPortalObjectPath, forward(kPressed));
        m_deactivated = m_portal->Subscribe(kGlobalShortcuts, "Deactivated", kPortalObjectPath, forward(kReleased));
    }

    bool Released() {
        std::lock_guard lock(m_mutex);
        return m_released;
    }

    // GNOME binds shortcuts only for a program it knows by its desktop entry;
    // a program outside a sandbox says which it is (xdg-desktop-portal 1.20),
    // first thing on the connection. Older portals have no registry, and a
    // program run from its build folder has no entry: it goes on unnamed.
    static void RegisterApp(PortalConnection& portal) {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        try {
            portal.Call(kHostRegistry, "Register", g_variant_new("(sa{sv})", KLIKOMAT_APP_ID, &options), nullptr);
        } catch (const PortalError&) {
        }
    }

    // Creates the session with the shortcut and makes sure it is bound; the
    // session's handle, or nothing where the desktop refused.
    std::optional<std::string> OpenSession(PortalConnection& portal) const {
        const PortalQuirks quirks = QuirksOfDesktop(portal);
        const std::string sessionToken = portal.NewToken();
        // Plasma 5.27 binds the shortcuts offered here, and only those; the
        // standard (Plasma 6, GNOME) ignores the option and binds them below.
        PortalResponse created = portal.Request(kGlobalShortcuts, "CreateSession", [&](const char* token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
            g_variant_builder_add(&options, "{sv}", "shortcuts", Shortcuts());
            return g_variant_new("(a{sv})", &options);
        });
        const gchar* handle = nullptr;
        if (created.code != 0 || created.results == nullptr ||
            !(g_variant_lookup(created.results.get(), "session_handle", "&s", &handle) ||
              g_variant_lookup(created.results.get(), "session_handle", "&o", &handle))) {
            return std::nullopt;
        }
        const std::string session = handle;
        if (Lists(portal, session, m_shortcut.id)) return session;
        // Binding would open a settings window over the program being
        // clicked on this desktop (Plasma 5).
        if (quirks.bindingOpensSettings) return CloseAndRefuse(portal, session);

        PortalResponse bound = portal.Request(kGlobalShortcuts, "BindShortcuts", [&](const char* token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            return g_variant_new("(o@a(sa{sv})sa{sv})", session.c_str(), Shortcuts(), "", &options);
        });
        // GNOME 48 answers 2 (failed) even when the user added the shortcut:
        // what the session lists decides.
        if (bound.code != 0 && !Lists(portal, session, m_shortcut.id)) return CloseAndRefuse(portal, session);
        return session;
    }

    // The one shortcut, as CreateSession's option and BindShortcuts take it.
    GVariant* Shortcuts() const {
        GVariantBuilder shortcut;
        g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string(m_shortcut.description));
        g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger", g_variant_new_string(m_shortcut.trigger.c_str()));
        GVariantBuilder shortcuts;
        g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
        g_variant_builder_add(&shortcuts, "(sa{sv})", m_shortcut.id, &shortcut);
        return g_variant_builder_end(&shortcuts);
    }

    // Whether the session already has the shortcut bound.
    static bool Lists(PortalConnection& portal, const std::string& session, const char* id) {
        PortalResponse listed = portal.Request(kGlobalShortcuts, "ListShortcuts", [&](const char* token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
            return g_variant_new("(oa{sv})", session.c_str(), &options);
        });
        GVariant* shortcuts = nullptr;
        if (listed.code != 0 || listed.results == nullptr ||
            !g_variant_lookup(listed.results.get(), "shortcuts", "@a(sa{sv})", &shortcuts)) {
            return false;
        }
        bool found = false;
        GVariantIter iter;
        g_variant_iter_init(&iter, shortcuts);
        const gchar* listedId = nullptr;
        while (!found && g_variant_iter_next(&iter, "(&s@a{sv})", &listedId, nullptr)) {
            found = g_strcmp0(listedId, id) == 0;
        }
        g_variant_unref(shortcuts);
        return found;
    }

    static std::optional<std::string> CloseAndRefuse(PortalConnection& portal, const std::string& session) {
        CloseSessionOn(portal, session);
        return std::nullopt;
    }

    static void CloseSessionOn(PortalConnection& portal, const std::string& session) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(portal.Bus(), kPortalBusName, session.c_str(),
                                                      "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
        if (reply != nullptr) g_variant_unref(reply);
        g_clear_error(&error);
    }

    // Closing the session unbinds the shortcut.
    void CloseSession() {
        std::unique_ptr<PortalConnection> portal;
        std::string session;
        unsigned subscriptions[2] = {};
        {
            std::lock_guard lock(m_mutex);
            portal = std::move(m_portal);
            session = std::exchange(m_session, {});
            subscriptions[0] = std::exchange(m_activated, 0);
            subscriptions[1] = std::exchange(m_deactivated, 0);
        }
        if (!portal) return;
        for (unsigned subscription : subscriptions) {
            if (subscription != 0) portal->Unsubscribe(subscription);
        }
        if (!session.empty()) CloseSessionOn(*portal, session);
    }

    const std::shared_ptr<const Pipe> m_pipe;
    const Shortcut m_shortcut;
    std::mutex m_mutex;  // guards what follows; the bus thread reads it too
    bool m_released = false;
    bool m_bound = false;  // the desktop has answered
    std::unique_ptr<PortalConnection> m_portal;
    std::string m_session;
    unsigned m_activated = 0;
    unsigned m_deactivated = 0;
};

// A shortcut, bound through a GlobalShortcuts session for as long as it is
// held; the desktop lets the user change its key in its own settings. The
// desktop's answer and the shortcut's presses arrive through a pipe, which
// the owner's loop watches.
class PortalShortcutKey final : public StopKey {
public:
    // An empty trigger: the key has no name the desktop takes (a mouse
    // button), and Grab says why.
    PortalShortcutKey(const std::string& name, Shortcut shortcut)
        : StopKey(name), m_shortcut(std::move(shortcut)), m_pipe(std::make_shared<Pipe>()) {}

    ~PortalShortcutKey() override { PortalShortcutKey::Release(); }

    GrabResult Grab() override {
        if (m_held) return GrabResult::Grabbed;
        m_refused = false;
        if (!m_pipe->Open() || m_shortcut.trigger.empty()) return GrabResult::Unavailable;
        try {
            // Most desktops of 2023 have no such portal (mutter 43 for one).
            if (!PortalConnection().Version(kGlobalShortcuts)) return GrabResult::Absent;
        } catch (const PortalError&) {
            return GrabResult::Absent;
        }
        Drain();  // what an earlier binding sent is stale
        m_binding = std::make_shared<Binding>(m_pipe, m_shortcut);
        Binding::Start(m_binding);
        m_held = true;
        return GrabResult::Grabbed;
    }

    void Release() override {
        if (!m_held) return;
        m_held = false;
        m_binding->Release();
        m_binding.reset();
    }

    int Descriptor() const override { return m_pipe->ReadEnd(); }

    bool TakePress() override {
        bool pressed = false;
        for (bool down : TakeChanges()) pressed = pressed || down;
        return pressed;
    }

    std::vector<bool> TakeChanges() override {
        const std::string arrived = Drain();
        std::vector<bool> changes;
        if (m_held && arrived.find(kRefused) != std::string::npos) {
            Release();
            m_refused = true;
            m_lateFailure = GrabResult::Unavailable;
            return changes;
        }
        if (!m_held) return changes;
        for (char what : arrived) {
            if (what == kPressed) changes.push_back(true);
            if (what == kReleased) changes.push_back(false);
        }
        return changes;
    }

    // The desktop decides which key it is.
    bool IsKeySymbol(unsigned long) const override { return false; }

private:
    // A desktop without the portal binds no key (Grab says Absent); one that
    // has the portal but did not bind it says why here.
    std::string WhyUnavailable() const override {
        if (m_shortcut.trigger.empty()) {
            return What() + " " + Name() + " is a mouse button, which the desktop's shortcuts do not take";
        }
        if (!m_refused) return {};
        const std::string_view id = m_shortcut.id;
        const char* instead = id == kStopShortcut.id     ? "Klikomat --stop still stops the run"
                              : id == kHoldShortcut.id ? "Klikomat --resume and --pause still reach the run"
                                                       : "Klikomat --toggle still reaches the run";
        return What() + " " + Name() + " was not bound by the desktop; " + instead;
    }

    std::string Drain() {
        std::string arrived;
        char bytes[64];
        ssize_t count = 0;
        while (m_pipe->Open() && (count = read(m_pipe->ReadEnd(), bytes, sizeof bytes)) > 0) {
            arrived.append(bytes, static_cast<std::size_t>(count));
        }
        return arrived;
    }

    const Shortcut m_shortcut;
    std::shared_ptr<const Pipe> m_pipe;
    std::shared_ptr<Binding> m_binding;
    bool m_refused = false;
};

// The trigger the desktop's shortcuts take for a run key's name ("ctrl+F6" is
// "CTRL+F6"); empty for a mouse button.
std::string TriggerOf(const RunKeyName& key) {
    if (key.button != 0) return {};
    std::string trigger;
    const std::pair<unsigned, const char*> modifiers[] = {
        {kRunKeyCtrl, "CTRL+"}, {kRunKeyAlt, "ALT+"}, {kRunKeyShift, "SHIFT+"}, {kRunKeySuper, "LOGO+"}};
    for (const auto& [modifier, word] : modifiers) {
        if (key.modifiers & modifier) trigger += word;
    }
    return trigger + key.key;
}

}  // namespace

std::unique_ptr<StopKey> OpenPortalStopKey(const std::string& preferredTrigger) {
    return std::make_unique<PortalShortcutKey>(preferredTrigger,
                                               Shortcut{kStopShortcut.id, kStopShortcut.description, preferredTrigger});
}

bool PortalBindsShortcuts() {
    try {
        return PortalConnection().Version(kGlobalShortcuts).has_value();
    } catch (const PortalError&) {
        return false;
    }
}

std::unique_ptr<StopKey> OpenPortalRunKey(const std::string& name, bool releases) {
    const std::optional<RunKeyName> key = ParseRunKeyName(name);
    if (!key) return nullptr;
    const Shortcut& role = releases ? kHoldShortcut : kToggleShortcut;
    return std::make_unique<PortalShortcutKey>(name, Shortcut{role.id, role.description, TriggerOf(*key)});
}

}  // namespace klikomat
