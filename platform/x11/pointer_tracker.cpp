#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "platform/system/descriptor_watch.h"
#include "platform/x11/pointer_query.h"
#include "platform/x11/pointer_tracker.h"

namespace klikomat {

namespace {

// Raw motion from the master pointers, selected on the root window of a
// connection of its own: the server sends these only while a pointer moves
// (XTest's included), and since XInput 2.1 whatever grabs the pointer.
class X11PointerTracker final : public PointerTracker {
public:
    X11PointerTracker(Display* display, int xinputOpcode) : m_display(display), m_xinputOpcode(xinputOpcode) {}
    ~X11PointerTracker() override {
        m_watch.reset();
        XCloseDisplay(m_display);
    }
    X11PointerTracker(const X11PointerTracker&) = delete;
    X11PointerTracker& operator=(const X11PointerTracker&) = delete;

    void Watch(std::function<void()> onMoved) override {
        m_onMoved = std::move(onMoved);
        if (!m_watch) m_watch = std::make_unique<DescriptorWatch>(ConnectionNumber(m_display), [this] { TakeEvents(); });
    }

    std::optional<ScreenPoint> Position() override {
        const ScreenPoint position = QueryPointer(m_display, DefaultRootWindow(m_display)).position;
        // Reading the reply can take motion that came after it into Xlib's
        // queue, where the socket no longer shows it: look at the queue soon.
        if (!m_queued && XEventsQueued(m_display, QueuedAlready) > 0) {
            m_queued = true;
            RunSoon(m_alive, [this] {
                m_queued = false;
                TakeEvents();
            });
        }
        return position;
    }

private:
    void TakeEvents() {
        bool moved = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            moved |= event.type == GenericEvent && event.xcookie.extension == m_xinputOpcode &&
                     event.xcookie.evtype == XI_RawMotion;
        }
        if (moved && m_onMoved) m_onMoved();
    }

    Display* m_display;
    int m_xinputOpcode;
    std::function<void()> m_onMoved;
    std::unique_ptr<DescriptorWatch> m_watch;
    // A look at the queue soon runs only while the tracker is there.
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
    bool m_queued = false;
};

}  // namespace

std::unique_ptr<PointerTracker> OpenX11PointerTracker() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &eventBase, &errorBase) ||
        XIQueryVersion(display, &major, &minor) != Success || major * 100 + minor < 201) {
        XCloseDisplay(display);
        return nullptr;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    return std::make_unique<X11PointerTracker>(display, opcode);
}

}  // namespace klikomat
