#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "platform/desktop_input.h"
#include "playback/mouse_action.h"

namespace klikomat {

namespace {

constexpr unsigned kLeftButton = 1;
constexpr unsigned kRightButton = 3;

// The protocol carries a position in 16 bits: anything wider would wrap round
// to the other side of the screen, so it saturates, still off the edge.
int ToProtocolCoordinate(std::int32_t pixel) {
    return std::clamp<std::int32_t>(pixel, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max());
}

// The pointer and buttons of one X screen, driven through XTest so that every
// client sees the input as coming from the real mouse.
class X11DesktopInput final : public MouseInput {
public:
    explicit X11DesktopInput(Display* display)
        : m_display(display), m_screen(DefaultScreen(display)), m_root(RootWindow(display, m_screen)) {}
    ~X11DesktopInput() override { XCloseDisplay(m_display); }

    X11DesktopInput(const X11DesktopInput&) = delete;
    X11DesktopInput& operator=(const X11DesktopInput&) = delete;

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t, std::uintptr_t) override {
        if ((flags & kMouseMoveAbsolute) == kMouseMoveAbsolute) {
            // Positions off the screen (negative, or beyond 65535) are passed on:
            // the server clamps the pointer to the screen's edge.
            const ScreenSize size = GetScreenSize();
            XTestFakeMotionEvent(m_display, m_screen, ToProtocolCoordinate(AbsoluteToPixel(dx, size.width)),
                                 ToProtocolCoordinate(AbsoluteToPixel(dy, size.height)), CurrentTime);
        } else if (flags & kMouseMove) {
            XTestFakeRelativeMotionEvent(m_display, ToProtocolCoordinate(dx), ToProtocolCoordinate(dy), CurrentTime);
        }
        // Buttons act at the pointer, in the order of their flag bits.
        if (flags & kMouseLeftDown) XTestFakeButtonEvent(m_display, kLeftButton, True, CurrentTime);
        if (flags & kMouseLeftUp) XTestFakeButtonEvent(m_display, kLeftButton, False, CurrentTime);
        if (flags & kMouseRightDown) XTestFakeButtonEvent(m_display, kRightButton, True, CurrentTime);
        if (flags & kMouseRightUp) XTestFakeButtonEvent(m_display, kRightButton, False, CurrentTime);
        // Sent now, so a burst reaches the server in its order and with its pauses.
        XFlush(m_display);
    }

    void Sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    ScreenPoint GetCursorPos() override {
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned mask = 0;
        XQueryPointer(m_display, m_root, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
        return {rootX, rootY};
    }

    ScreenSize GetScreenSize() override {
        return {DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
    }

private:
    Display* m_display;
    int m_screen;
    Window m_root;
};

std::string DisplayName() {
    const char* name = XDisplayName(nullptr);
    return name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)";
}

}  // namespace

std::unique_ptr<MouseInput> OpenX11DesktopInput() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw DesktopUnavailable("Klikomat: cannot open display " + DisplayName());

    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        throw DesktopUnavailable(
            "Klikomat: the X server does not offer the XTEST extension, which Klikomat needs to press mouse buttons");
    }
    // A client that grabs the server must not hold back a burst halfway.
    XTestGrabControl(display, True);
    return std::make_unique<X11DesktopInput>(display);
}

}  // namespace klikomat
