#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <memory>

#include "platform/input/linux_buttons.h"
#include "platform/input/pointer_sightings.h"
#include "platform/x11/cover_teacher.h"

namespace klikomat {

namespace {

// Black at 8 %, premultiplied, as the Wayland covers are.
constexpr unsigned long kCoverPixel = 0x14000000;

// One see-through override-redirect window over the whole X screen, taking
// the next left press and its release; Esc on it gives up. On a Wayland
// desktop whose compositor has no layer shell (GNOME) this is what keeps the
// desktop in sight: the compositor paints black behind a full-screen Wayland
// surface that is not opaque, and composites an X window as it is. The
// keyboard stays with Klikomat's window there, whose Esc gives up as well.
class Cover final : public TeachingCovers {
public:
    static std::unique_ptr<Cover> Show(PointerSightings* sightings) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return nullptr;
        XVisualInfo argb{};
        if (!XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &argb)) {
            XCloseDisplay(display);
            return nullptr;
        }
        return std::unique_ptr<Cover>(new Cover(display, argb, sightings));
    }

    ~Cover() override {
        if (!m_lost) {
            XDestroyWindow(m_display, m_window);
            XFreeCursor(m_display, m_cursor);
            XFreeColormap(m_display, m_colormap);
            // The cover is gone once the server has handled its end.
            XSync(m_display, False);
        }
        XCloseDisplay(m_display);
        if (m_sightings) m_sightings->Lost();
    }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    int Descriptor() const override { return ConnectionNumber(m_display); }
    ScreenPoint Taught() const override { return m_pressAt; }

    Outcome Dispatch() override {
        while (m_outcome == Outcome::Waiting && !m_lost && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            Handle(event);
        }
        // Without its X server the cover is gone, and the teaching with it.
        if (m_lost) m_outcome = Outcome::Cancelled;
        return m_outcome;
    }

private:
    Cover(Display* display, const XVisualInfo& argb, PointerSightings* sightings)
        : m_display(display), m_sightings(sightings) {
        // Losing this connection (Xwayland ending) ends the teaching, not Klikomat.
        XSetIOErrorExitHandler(
            display, [](Display*, void* cover) { static_cast<Cover*>(cover)->m_lost = true; }, this);
        const Window root = DefaultRootWindow(display);
        m_colormap = XCreateColormap(display, root, argb.visual, AllocNone);
        m_cursor = XCreateFontCursor(display, XC_crosshair);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kCoverPixel;
        attributes.border_pixel = 0;
        attributes.colormap = m_colormap;
        attributes.cursor = m_cursor;
        attributes.event_mask =
            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | KeyPressMask;
        const int screen = DefaultScreen(display);
        m_window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                                 static_cast<unsigned>(DisplayHeight(display, screen)), 0, argb.depth, InputOutput,
                                 argb.visual,
                                 CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWColormap | CWCursor | CWEventMask,
                                 &attributes);
        XStoreName(display, m_window, "Klikomat: click the position to teach");
        XMapRaised(display, m_window);
        XSync(display, False);
    }

    void Handle(const XEvent& event) {
        switch (event.type) {
        case EnterNotify:
            Seen(event.xcrossing.x_root, event.xcrossing.y_root);
            break;
        case MotionNotify:
            Seen(event.xmotion.x_root, event.xmotion.y_root);
            break;
        case ButtonPress:
            if (event.xbutton.button == kXLeftButton) {
                m_pressAt = {event.xbutton.x_root, event.xbutton.y_root};
                m_pressed = true;
            }
            break;
        case ButtonRelease:
            // The cover stays until the release, so that it too reaches no one else.
            if (event.xbutton.button == kXLeftButton && m_pressed) m_outcome = Outcome::Taught;
            break;
        case KeyPress: {
            XKeyEvent key = event.xkey;
            if (XLookupKeysym(&key, 0) == XK_Escape) m_outcome = Outcome::Cancelled;
            break;
        }
        default:
            break;
        }
    }

    void Seen(int x, int y) {
        if (m_sightings) m_sightings->Saw({x, y});
    }

    Display* m_display;
    PointerSightings* m_sightings;
    Colormap m_colormap = 0;
    Cursor m_cursor = 0;
    Window m_window = 0;
    ScreenPoint m_pressAt;
    bool m_pressed = false;
    bool m_lost = false;
    Outcome m_outcome = Outcome::Waiting;
};

}  // namespace

std::unique_ptr<TeachingCovers> ShowXCover(PointerSightings* sightings) { return Cover::Show(sightings); }

}  // namespace klikomat
