#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "platform/input/linux_buttons.h"
#include "platform/x11/desktop_input.h"
#include "platform/x11/pointer_query.h"
#include "playback/pointer_operations.h"

namespace klikomat {

namespace {

// The protocol carries a position in 16 bits: anything wider would wrap round
// to the other side of the screen, so it saturates, still off the edge.
int ToProtocolCoordinate(std::int32_t pixel) {
    return std::clamp<std::int32_t>(pixel, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max());
}

// The pointer and buttons of one X screen, driven through XTest so that every
// client sees the input as coming from the real mouse.
class X11DesktopInput final : public DesktopInput, private PointerDevice {
public:
    explicit X11DesktopInput(Display* display)
        : m_display(display), m_screen(DefaultScreen(display)), m_root(RootWindow(display, m_screen)) {}
    ~X11DesktopInput() override {
        // Closing flushes to the server; one that has gone would end the process here.
        if (!m_lost) XCloseDisplay(m_display);
    }

    X11DesktopInput(const X11DesktopInput&) = delete;
    X11DesktopInput& operator=(const X11DesktopInput&) = delete;

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t) override {
        DecodeMouseEvent(flags, dx, dy, data, *this);
        // Sent now, so a burst reaches the server in its order and with its pauses.
        XFlush(m_display);
    }

    void Sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    ScreenPoint GetCursorPos() override { return QueryPointer(m_display, m_root).position; }

    ScreenSize GetScreenSize() override {
        return {DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
    }

    int ConnectionDescriptor() const override { return ConnectionNumber(m_display); }

    bool DisplayStillThere() override {
        // A closed connection reads as the end of the stream. Peeking leaves
        // what the server did send for Xlib, which would end the process on
        // reading that end itself.
        char byte = 0;
        const ssize_t peeked = ::recv(ConnectionNumber(m_display), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked < 0) {
            m_lost = errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
            return !m_lost;
        }
        if (peeked == 0) {
            m_lost = true;
            return false;
        }
        // Events every client gets (such as MappingNotify) are read and dropped,
        // so that the connection does not stay readable.
        XEventsQueued(m_display, QueuedAfterReading);
        while (XQLength(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
        return true;
    }

private:
    ScreenSize PointerExtent() override { return GetScreenSize(); }

    // Positions off the screen (negative, or beyond the last pixel) are passed
    // on: the server clamps the pointer to the screen's edge.
    void MoveTo(ScreenPoint pixel, ScreenSize) override {
        XTestFakeMotionEvent(m_display, m_screen, ToProtocolCoordinate(pixel.x), ToProtocolCoordinate(pixel.y),
                             CurrentTime);
    }

    void MoveBy(std::int32_t dx, std::int32_t dy) override {
        XTestFakeRelativeMotionEvent(m_display, ToProtocolCoordinate(dx), ToProtocolCoordinate(dy), CurrentTime);
    }

    void Press(MouseButton button) override { XTestFakeButtonEvent(m_display, XButtonOf(button), True, CurrentTime); }
    void Release(MouseButton button) override {
        XTestFakeButtonEvent(m_display, XButtonOf(button), False, CurrentTime);
    }

    void Scroll(std::int32_t verticalNotches, std::int32_t horizontalNotches) override {
        TurnWheel(verticalNotches > 0 ? kXWheelDown : kXWheelUp, verticalNotches);
        TurnWheel(horizontalNotches > 0 ? kXWheelRight : kXWheelLeft, horizontalNotches);
    }

    void TurnWheel(unsigned button, std::int32_t notches) {
        for (std::int32_t notch = 0; notch < std::abs(notches); ++notch) {
            XTestFakeButtonEvent(m_display, button, True, CurrentTime);
            XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        }
    }

    Display* m_display;
    int m_screen;
    Window m_root;
    bool m_lost = false;
};

int OnDisplayLost(Display*) {
    std::fprintf(stderr, "%s\n", kDisplayLostMessage);
    std::exit(1);
}

bool IsXTestDevice(Display* display, int device, Atom marker) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    const bool marked = XIGetProperty(display, device, marker, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                      &after, &value) == Success &&
                        type != None;
    if (value != nullptr) XFree(value);
    return marked;
}

// The buttons the XTest pointer device of this client's pointer holds (bit n
// for button n), as that device alone counts them; 0 without XInput 2.
unsigned XTestDeviceButtons(Display* display) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        return 0;
    }
    const Atom marker = XInternAtom(display, "XTEST Device", True);
    if (marker == None) return 0;

    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    // XTest presses through the client's pointer; until one is set, the
    // server takes the first master pointer it lists.
    int master = 0;
    if (!XIGetClientPointer(display, None, &master) || master == 0) {
        for (int i = 0; i < count && master == 0; ++i) {
            if (devices[i].use == XIMasterPointer) master = devices[i].deviceid;
        }
    }
    unsigned held = 0;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        if (device.use != XISlavePointer || device.attachment != master) continue;
        if (!IsXTestDevice(display, device.deviceid, marker)) continue;
        for (int k = 0; k < device.num_classes; ++k) {
            if (device.classes[k]->type != XIButtonClass) continue;
            const auto* buttons = reinterpret_cast<const XIButtonClassInfo*>(device.classes[k]);
            for (int button = 1; button <= 5 && button < buttons->state.mask_len * 8; ++button) {
                if (XIMaskIsSet(buttons->state.mask, button)) held |= 1u << button;
            }
        }
    }
    XIFreeDeviceInfo(devices);
    return held;
}

// A process killed in the middle of a click leaves its button held by the
// XTest device until someone lets go of it. Only that device's buttons are
// released: one the user holds on the real mouse (a drag) is another device's,
// and where the server or the compositor behind Xwayland merges the devices'
// buttons, a release sent for it would drop the drag.
void ReleaseButtonsLeftHeld(Display* display) {
    const unsigned held = XTestDeviceButtons(display);
    for (unsigned button = 1; button <= 5; ++button) {
        if (held & (1u << button)) XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XFlush(display);
}

std::string DisplayName() {
    const char* name = XDisplayName(nullptr);
    return name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)";
}

// The display, with XTEST; throws DesktopUnavailable without either.
Display* OpenXTestDisplay() {
    XSetIOErrorHandler(OnDisplayLost);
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
    return display;
}

}  // namespace

void CheckX11DesktopInput() {
    XCloseDisplay(OpenXTestDisplay());
}

std::unique_ptr<DesktopInput> OpenX11DesktopInput() {
    Display* display = OpenXTestDisplay();
    // A client that grabs the server must not hold back a burst halfway.
    XTestGrabControl(display, True);
    ReleaseButtonsLeftHeld(display);
    return std::make_unique<X11DesktopInput>(display);
}

}  // namespace klikomat
