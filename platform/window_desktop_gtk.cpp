/*
 * Chooses by backend how a position is taught and what tracks the pointer: Wlroots uses an overlay
 * and the sightings, the others a pointer grab and no tracker.
 */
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
    // The tracker takes the sightings by reference, so a null pointer must end in nullptr here.
    if (desktop.backend == DesktopBackend::Wlroots && desktop.sightings) {
        return OpenSightingsPointerTracker(*desktop.sightings);
    }
    return nullptr;
}

}  // namespace klikomat
