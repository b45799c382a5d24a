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
#include "tests/support/pointer_record.h"

namespace klikomat::testing {

// A window covering the whole screen that records every button press and
// release reaching it, as any application under the pointer would get them,
// and, in pointer, the moves and wheel notches besides. Override-redirect, so
// it needs no window manager and nothing moves it.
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
        attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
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

    // Puts the pointer on a pixel of the screen, as the server's own request
    // does (the recorder sees the move).
    void WarpPointer(int x, int y) {
        XWarpPointer(m_display, None, m_root, 0, 0, 0, 0, x, y);
        XFlush(m_display);
    }

    std::vector<ButtonRecord> records;  // every button, the wheel's 4 to 7 too
    std::vector<PointerRecord> pointer;

private:
    void Collect() {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MotionNotify) {
                pointer.push_back(PointerRecord::Move(event.xmotion.x_root, event.xmotion.y_root));
                continue;
            }
            if (event.type != ButtonPress && event.type != ButtonRelease) continue;
            const XButtonEvent& button = event.xbutton;
            records.push_back({event.type == ButtonPress, button.button, button.x_root, button.y_root, button.time,
                               std::chrono::steady_clock::now()});
            AddToPointer(event.type == ButtonPress, button);
        }
    }

    // X reports a wheel notch as a press and a release of button 4 (up), 5
    // (down), 6 (left) or 7 (right): the press is the notch, its release
    // right after it goes with it.
    void AddToPointer(bool press, const XButtonEvent& button) {
        const int x = button.x_root;
        const int y = button.y_root;
        const unsigned number = button.button;
        if (number < 4 || number > 7) {
            pointer.push_back(PointerRecord::Button(press, number, x, y));
            return;
        }
        if (press) {
            const int down = number == 5 ? 1 : number == 4 ? -1 : 0;
            const int right = number == 7 ? 1 : number == 6 ? -1 : 0;
            pointer.push_back(PointerRecord::Scroll(down, right, x, y));
            m_wheelHeld = number;
            return;
        }
        if (m_wheelHeld == number && !pointer.empty() && pointer.back().kind == PointerRecord::Kind::Scroll) {
            m_wheelHeld = 0;
            return;
        }
        pointer.push_back(PointerRecord::Other("release " + std::to_string(number) + " at " + std::to_string(x) +
                                               "," + std::to_string(y) + " after something other than its press"));
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Window m_window = 0;
    unsigned m_wheelHeld = 0;  // the wheel button pressed last, until its release
};

}  // namespace klikomat::testing
