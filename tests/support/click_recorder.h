#pragma once

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/button_record.h"

namespace klikomat::testing {

// A window covering the whole screen that records every button press and
// release reaching it, as any application under the pointer would get them.
// Override-redirect, so it needs no window manager and nothing moves it.
class ClickRecorder {
public:
    explicit ClickRecorder(const std::string& display) : ClickRecorder(display, 0, 0, 0, 0) {}

    // A recorder over one part of the screen only; a width of 0 covers it all.
    ClickRecorder(const std::string& display, int x, int y, int width, int height) {
        m_display = XOpenDisplay(display.c_str());
        if (m_display == nullptr) throw std::runtime_error("cannot open display " + display);
        const int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        if (width == 0) {
            width = DisplayWidth(m_display, screen);
            height = DisplayHeight(m_display, screen);
        }
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        m_window = XCreateWindow(m_display, m_root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 0, CopyFromParent, InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask,
                                 &attributes);
        XMapRaised(m_display, m_window);
        for (;;) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify && event.xmap.window == m_window) break;
        }
    }

    ~ClickRecorder() { XCloseDisplay(m_display); }
    ClickRecorder(const ClickRecorder&) = delete;
    ClickRecorder& operator=(const ClickRecorder&) = delete;

    // Records what arrives until done() holds or the time runs out; returns done().
    bool WaitUntil(const std::function<bool(const std::vector<ButtonRecord>&)>& done,
                   std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            Collect();
            if (done(records)) return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd entry{ConnectionNumber(m_display), POLLIN, 0};
            poll(&entry, 1, static_cast<int>(std::min<long>(left.count(), 100)));
        }
    }

    // Takes in everything the server has sent so far: after a round trip, every
    // event caused by requests it has already processed is here.
    void Sync() {
        XSync(m_display, False);
        Collect();
    }

    // The buttons held down right now, as a state mask (Button1Mask ...).
    unsigned HeldButtons() {
        PointerState state = QueryPointer();
        return state.mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
    }

    struct PointerState {
        int x = 0;
        int y = 0;
        unsigned mask = 0;
    };
    PointerState QueryPointer() {
        Window root = 0;
        Window child = 0;
        PointerState state;
        int windowX = 0;
        int windowY = 0;
        XQueryPointer(m_display, m_root, &root, &child, &state.x, &state.y, &windowX, &windowY, &state.mask);
        return state;
    }

    std::vector<ButtonRecord> records;

private:
    void Collect() {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ButtonPress && event.type != ButtonRelease) continue;
            records.push_back({event.type == ButtonPress, event.xbutton.button, event.xbutton.x_root,
                               event.xbutton.y_root, event.xbutton.time, std::chrono::steady_clock::now()});
        }
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Window m_window = 0;
};

}  // namespace klikomat::testing
