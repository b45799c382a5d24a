/*
 * Opens its own X connection, maps a plain window and returns from the constructor once the server
 * reports it mapped, so focus can be requested straight away. Key names and a button count build
 * up from the event queue, which is read when a caller asks for either.
 */
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace klikomat::testing {

// An ordinary application window, placed by the window manager where it
// asks, that takes the keyboard focus and records the keys and button presses
// reaching it.
class FocusWindow {
public:
    FocusWindow(const std::string& display, int x, int y, int width, int height)
        : m_display(XOpenDisplay(display.c_str())) {
        if (m_display == nullptr) throw std::runtime_error("cannot open display " + display);
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
        // Selected before mapping: without StructureNotifyMask no MapNotify would arrive and the
        // wait below would never end.
        XSelectInput(m_display, m_window, KeyPressMask | ButtonPressMask | StructureNotifyMask);
        XSizeHints size{};
        // Marks position and size as the user's choice, which window managers tend to honour over
        // their own placement.
        size.flags = USPosition | USSize;
        size.x = x;
        size.y = y;
        size.width = width;
        size.height = height;
        XSetWMNormalHints(m_display, m_window, &size);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(m_display, m_window, &hints);
        XStoreName(m_display, m_window, "focus target");
        XMapRaised(m_display, m_window);
        // XSetInputFocus fails with BadMatch on a window that isn't viewable, hence the wait.
        for (;;) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify && event.xmap.window == m_window) break;
        }
    }
    ~FocusWindow() { XCloseDisplay(m_display); }
    FocusWindow(const FocusWindow&) = delete;
    FocusWindow& operator=(const FocusWindow&) = delete;

    void TakeFocus() {
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }
    bool HasFocus() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus == m_window;
    }

    // The window's centre in root coordinates, wherever the manager put it.
    void Centre(int& x, int& y) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, m_window, &attributes);
        Window child = 0;
        // The window may sit inside a manager's frame, so its own x and y won't do: for 300 by
        // 200, the point (150, 100) is translated to the root.
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
    }

    // The names of the keys pressed in the window so far.
    const std::vector<std::string>& Keys() {
        Collect();
        return m_keys;
    }
    int ButtonPresses() {
        Collect();
        return m_buttonPresses;
    }

private:
    void Collect() {
        // The round trip queues events the server has already generated; checking XPending keeps
        // XNextEvent from blocking.
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress) {
                // Index 0 ignores modifiers, so Shift with A is recorded as "a".
                const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
                m_keys.push_back(name != nullptr ? name : "?");
            } else if (event.type == ButtonPress) {
                // A wheel notch counts too, as X sends it as a button press.
                ++m_buttonPresses;
            }
        }
    }

    Display* m_display;
    Window m_window = 0;
    std::vector<std::string> m_keys;
    int m_buttonPresses = 0;
};

}  // namespace klikomat::testing
