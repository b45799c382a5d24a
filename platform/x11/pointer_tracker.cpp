#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <glib-unix.h>

#include "platform/x11/pointer_tracker.h"
#include "platform/x11/pointer_query.h"

namespace klikomat {

namespace {

// Raw motion from the master pointers, selected on the root window of a
// connection of its own: the server sends these only while a pointer moves
// (XTest's included), and since XInput 2.1 whatever grabs the pointer.
class X11PointerTracker final : public PointerTracker {
public:
    X11PointerTracker(Display* display, int xinputOpcode) : m_display(display), m_xinputOpcode(xinputOpcode) {}
    ~X11PointerTracker() override {
        if (m_fdWatch != 0) g_source_remove(m_fdWatch);
        if (m_queuedWatch != 0) g_source_remove(m_queuedWatch);
        XCloseDisplay(m_display);
    }
    X11PointerTracker(const X11PointerTracker&) = delete;
    X11PointerTracker& operator=(const X11PointerTracker&) = delete;

    void Watch(std::function<void()> onMoved) override {
        m_onMoved = std::move(onMoved);
        if (m_fdWatch == 0) m_fdWatch = g_unix_fd_add(ConnectionNumber(m_display), G_IO_IN, &OnReadable, this);
    }

    std::optional<ScreenPoint> Position() override {
        const ScreenPoint position = QueryPointer(m_display, DefaultRootWindow(m_display)).position;
        // Reading the reply can take motion that came after it into Xlib's
        // queue, where the socket no longer shows it: look at the queue soon.
        if (m_queuedWatch == 0 && XEventsQueued(m_display, QueuedAlready) > 0) {
            m_queuedWatch = g_idle_add(&OnQueued, this);
        }
        return position;
    }

private:
    static gboolean OnReadable(gint, GIOCondition, gpointer tracker) {
        static_cast<X11PointerTracker*>(tracker)->TakeEvents();
        return G_SOURCE_CONTINUE;
    }
    static gboolean OnQueued(gpointer tracker) {
        auto* self = static_cast<X11PointerTracker*>(tracker);
        self->m_queuedWatch = 0;
        self->TakeEvents();
        return G_SOURCE_REMOVE;
    }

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
    guint m_fdWatch = 0;
    guint m_queuedWatch = 0;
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
