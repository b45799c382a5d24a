/*
 * Chooses by desktop backend how a position is taught and how the pointer is followed. Both
 * functions hand the caller an object to own, but the tracker may be null, so callers must allow
 * for a pointer that cannot be watched.
 */
#include "platform/window_desktop.h"

#include "platform/pointer_sightings.h"

namespace klikomat {

std::unique_ptr<PositionTeacher> OpenPositionTeacher(const WindowDesktop& desktop, wxWindow* surface) {
    switch (desktop.backend) {
    case DesktopBackend::Wlroots:
    case DesktopBackend::Portal:
        return OpenOverlayPositionTeacher(desktop.sightings);
    case DesktopBackend::X11:
    case DesktopBackend::Win32:
        break;
    }
    // X11 and Win32 break out of the switch to here, the one path that uses surface.
    return OpenGrabPositionTeacher(surface);
}

namespace {

// The backend's tracker, which the application object keeps.
class BorrowedTracker final : public PointerTracker {
public:
    explicit BorrowedTracker(PointerTracker& tracker) : m_tracker(tracker) {}
    // The tracker outlives the window: it must not call a window that is gone.
    ~BorrowedTracker() override { m_tracker.Watch(nullptr); }
    void Watch(std::function<void()> onMoved) override { m_tracker.Watch(std::move(onMoved)); }
    std::optional<ScreenPoint> Position() override { return m_tracker.Position(); }

private:
    PointerTracker& m_tracker;
};

}  // namespace

std::unique_ptr<PointerTracker> OpenPointerTracker(const WindowDesktop& desktop) {
    // A tracker already in desktop.pointer wins over the backend's choice; the wrapper holds a
    // reference, so destroying it leaves the tracker alive.
    if (desktop.pointer != nullptr) return std::make_unique<BorrowedTracker>(*desktop.pointer);
    switch (desktop.backend) {
    case DesktopBackend::X11:
        return OpenX11PointerTracker();
    case DesktopBackend::Wlroots:
        if (desktop.sightings) return OpenSightingsPointerTracker(*desktop.sightings);
        break;
    case DesktopBackend::Portal:
    case DesktopBackend::Win32:
        break;
    }
    // Wlroots without sightings also ends here; WindowTicks then keeps ticking while idle.
    return nullptr;
}

}  // namespace klikomat
