#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/keys/run_key_name.h"
#include "platform/x11/stop_key.h"

namespace klikomat {

namespace {

// The answer to one grab: its errors are collected for our connection alone,
// every other connection's go to the handler that was in place (the toolkit's).
Display* g_trappedDisplay = nullptr;
int g_trappedError = 0;
XErrorHandler g_previousHandler = nullptr;

int TrapError(Display* display, XErrorEvent* error) {
    if (display == g_trappedDisplay) {
        if (g_trappedError == 0) g_trappedError = error->error_code;
        return 0;
    }
    return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

// The modifier bit Num Lock sets on this server (Mod2 on most), 0 when none.
unsigned NumLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    if (numLock == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock) mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

unsigned ModifierMask(unsigned modifiers) {
    unsigned mask = 0;
    if ((modifiers & kRunKeyCtrl) != 0) mask |= ControlMask;
    if ((modifiers & kRunKeyAlt) != 0) mask |= Mod1Mask;
    if ((modifiers & kRunKeyShift) != 0) mask |= ShiftMask;
    if ((modifiers & kRunKeySuper) != 0) mask |= Mod4Mask;
    return mask;
}

struct Connection {
    Display* display = nullptr;
    Window root = 0;
    KeyCode code = 0;
    unsigned button = 0;  // a mouse button's grab instead of a key's
    // The key with its modifiers, and with Caps Lock and Num Lock in every
    // combination: a grab matches its modifiers exactly.
    std::vector<unsigned> modifiers;

    ~Connection() { XCloseDisplay(display); }

    void Ungrab() {
        for (unsigned modifier : modifiers) {
            if (button != 0) {
                XUngrabButton(display, button, modifier, root);
            } else {
                XUngrabKey(display, code, modifier, root);
            }
        }
        XFlush(display);
    }
};

// The key (or mouse button) grabbed on the X display, over a connection of
// its own (plain Xlib, so the window and the player share it).
class X11StopKey final : public StopKey {
public:
    explicit X11StopKey(const std::string& name) : StopKey(name) {
        const std::optional<RunKeyName> parsed = ParseRunKeyName(name);
        if (parsed) {
            m_modifiers = ModifierMask(parsed->modifiers);
            m_button = static_cast<unsigned>(parsed->button);
            if (m_button == 0) m_symbol = XStringToKeysym(parsed->key.c_str());
        }
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        // A key held down then gives presses without releases between them,
        // told apart from a new press by m_down: one press, one release.
        XkbSetDetectableAutoRepeat(display, True, nullptr);
        m_connection = std::make_unique<Connection>();
        m_connection->display = display;
        m_connection->root = DefaultRootWindow(display);
    }
    ~X11StopKey() override { X11StopKey::Release(); }

    GrabResult Grab() override;
    void Release() override;
    int Descriptor() const override;
    bool TakePress() override;
    std::vector<bool> TakeChanges() override;
    bool IsKeySymbol(unsigned long symbol) const override;

private:
    std::string WhyUnavailable() const override;
    // Whether the grab held is still the one Grab would make now.
    bool GrabStillFits() const;

    KeySym m_symbol = NoSymbol;
    unsigned m_button = 0;
    unsigned m_modifiers = 0;
    bool m_down = false;
    std::unique_ptr<Connection> m_connection;
};

StopKey::GrabResult X11StopKey::Grab() {
    if (m_held) return GrabResult::Grabbed;
    if (!m_connection || (m_symbol == NoSymbol && m_button == 0)) return GrabResult::Unavailable;
    Connection& connection = *m_connection;
    Display* display = connection.display;
    connection.button = m_button;
    if (m_button == 0) {
        connection.code = XKeysymToKeycode(display, static_cast<KeySym>(m_symbol));
        if (connection.code == 0) return GrabResult::Unavailable;
    }
    const unsigned numLock = NumLockMask(display);
    connection.modifiers = {m_modifiers, m_modifiers | LockMask};
    if (numLock != 0 && numLock != LockMask) {
        connection.modifiers.push_back(m_modifiers | numLock);
        connection.modifiers.push_back(m_modifiers | numLock | LockMask);
    }
    m_down = false;

    // The server refuses a key another client holds with BadAccess, which
    // arrives as an error; the round trip makes sure it has come.
    g_trappedDisplay = display;
    g_trappedError = 0;
    g_previousHandler = XSetErrorHandler(TrapError);
    for (unsigned modifier : connection.modifiers) {
        if (m_button != 0) {
            XGrabButton(display, m_button, modifier, connection.root, False, ButtonPressMask | ButtonReleaseMask,
                        GrabModeAsync, GrabModeAsync, None, None);
        } else {
            XGrabKey(display, connection.code, modifier, connection.root, False, GrabModeAsync, GrabModeAsync);
        }
    }
    XSync(display, False);
    XSetErrorHandler(g_previousHandler);
    g_trappedDisplay = nullptr;

    if (g_trappedError != 0) {
        // Some combinations may have been granted: none are kept.
        connection.Ungrab();
        return GrabResult::Taken;
    }
    m_held = true;
    return GrabResult::Grabbed;
}

void X11StopKey::Release() {
    if (!m_held) return;
    m_held = false;
    m_connection->Ungrab();
}

int X11StopKey::Descriptor() const {
    return m_connection ? ConnectionNumber(m_connection->display) : -1;
}

bool X11StopKey::TakePress() {
    bool pressed = false;
    for (bool down : TakeChanges()) pressed = pressed || down;
    return pressed;
}

bool X11StopKey::GrabStillFits() const {
    Display* display = m_connection->display;
    if (m_button == 0 && XKeysymToKeycode(display, static_cast<KeySym>(m_symbol)) != m_connection->code) return false;
    const unsigned numLock = NumLockMask(display);
    std::vector<unsigned> modifiers = {m_modifiers, m_modifiers | LockMask};
    if (numLock != 0 && numLock != LockMask) {
        modifiers.push_back(m_modifiers | numLock);
        modifiers.push_back(m_modifiers | numLock | LockMask);
    }
    return modifiers == m_connection->modifiers;
}

std::vector<bool> X11StopKey::TakeChanges() {
    std::vector<bool> changes;
    if (!m_connection) return changes;
    Display* display = m_connection->display;
    const auto change = [&](bool down) {
        if (!m_held || down == m_down) return;  // a repeat of a key held down
        m_down = down;
        changes.push_back(down);
    };
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const bool isKey = m_button == 0 && (event.type == KeyPress || event.type == KeyRelease) &&
                           event.xkey.keycode == m_connection->code;
        const bool isButton = m_button != 0 && (event.type == ButtonPress || event.type == ButtonRelease) &&
                              event.xbutton.button == m_button;
        if (isKey || isButton) {
            change(event.type == KeyPress || event.type == ButtonPress);
        } else if (event.type == MappingNotify && event.xmapping.request != MappingPointer) {
            // The keyboard was remapped: the key may sit on another key code
            // now. The server also says so whenever input starts coming from
            // another keyboard (XTest's, say) with the same map: grabbed again
            // only when it moved, since a key pressed between the ungrab and
            // the grab would be lost.
            XRefreshKeyboardMapping(&event.xmapping);
            if (m_held && !GrabStillFits()) {
                Release();
                Grab();
            }
        }
    }
    return changes;
}

bool X11StopKey::IsKeySymbol(unsigned long symbol) const {
    return m_symbol != NoSymbol && symbol == m_symbol;
}

std::string X11StopKey::WhyUnavailable() const {
    if (!m_connection) return What() + " " + Name() + " cannot be used: the display cannot be opened";
    return What() + " " + Name() + " is on no key of this keyboard";
}

}  // namespace

std::unique_ptr<StopKey> OpenX11StopKey(const std::string& name) {
    return std::make_unique<X11StopKey>(name);
}

}  // namespace klikomat
