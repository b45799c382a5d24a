#include "platform/window_desktop.h"

#include "platform/pointer_sightings.h"

namespace klikomat {

std::unique_ptr<PositionTeacher> OpenPositionTeacher(const WindowDesktop& desktop, wxWindow* surface) {
    switch (desktop.backend) {
    case DesktopBackend::Wlroots:
        return OpenOverlayPositionTeacher(desktop.sightings);
    case DesktopBackend::X11:
    case DesktopBackend::Portal:
        break;
    }
    return OpenGrabPositionTeacher(surface);
}

std::unique_ptr<PointerTracker> OpenPointerTracker(const WindowDesktop& desktop) {
    switch (desktop.backend) {
    case DesktopBackend::X11:
        return OpenX11PointerTracker();
    case DesktopBackend::Wlroots:
        if (desktop.sightings) return OpenSightingsPointerTracker(*desktop.sightings);
        break;
    case DesktopBackend::Portal:
        break;
    }
    return nullptr;
}

}  // namespace klikomat
