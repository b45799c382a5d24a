#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <string>

namespace klikomat::testing {

// The keyboard of a display, driven through XTest: the server takes the keys
// as coming from the real keyboard.
class Keyboard {
public:
    explicit Keyboard(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
        if (m_display == nullptr) throw std::runtime_error("cannot open display " + display);
    }
    ~Keyboard() { XCloseDisplay(m_display); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Presses and releases the key named (an X key name such as "F8").
    void Tap(const std::string& name) {
        Press(name);
        Release(name);
    }
    // Half a tap: a key held down repeats as the server's autorepeat says.
    void Press(const std::string& name) { Send(name, True); }
    void Release(const std::string& name) { Send(name, False); }
    // Presses and releases mouse button (8: back, 9: forward).
    void TapButton(unsigned button) {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XSync(m_display, False);
    }
    // The server's autorepeat on, repeating fast: a key held for a moment
    // sends many presses.
    void RepeatFast() {
        XAutoRepeatOn(m_display);
        XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, 50, 20);
        XSync(m_display, False);
    }

private:
    void Send(const std::string& name, Bool down) {
        const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(name.c_str()));
        if (code == 0) throw std::runtime_error("no key for " + name);
        XTestFakeKeyEvent(m_display, code, down, CurrentTime);
        XSync(m_display, False);
    }

    Display* m_display;
};

// Another program holding a key on the root window, as a hot-key tool does:
// the key alone, without Caps Lock or Num Lock.
class KeyHolder {
public:
    KeyHolder(const std::string& display, const std::string& name) : m_display(XOpenDisplay(display.c_str())) {
        if (m_display == nullptr) throw std::runtime_error("cannot open display " + display);
        m_code = XKeysymToKeycode(m_display, XStringToKeysym(name.c_str()));
        XGrabKey(m_display, m_code, 0, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync);
        XSync(m_display, False);
    }
    ~KeyHolder() { XCloseDisplay(m_display); }
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;

    // The presses of the key that reached this program.
    int Presses() {
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress && event.xkey.keycode == m_code) ++m_presses;
        }
        return m_presses;
    }

private:
    Display* m_display;
    KeyCode m_code = 0;
    int m_presses = 0;
};

}  // namespace klikomat::testing
