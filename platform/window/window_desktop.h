#pragma once

#include <memory>

#include "platform/desktop_backend.h"
#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_tracker.h"
#include "platform/input/position_teacher.h"

class wxWindow;

namespace klikomat {

class PointerSightings;

// What the window needs of the desktop beyond its MouseInput, for the backend
// that was chosen at start-up.
struct WindowDesktop {
    DesktopBackend backend = DesktopBackend::X11;
    // Where the input and the teaching surfaces last saw the pointer (Wayland).
    PointerSightings* sightings = nullptr;
    // What the user must allow before the first run (the portal); nullptr
    // where nothing is asked.
    PointerPermission* permission = nullptr;
    // The backend's own tracker of the pointer (the portal's cursor metadata).
    PointerTracker* pointer = nullptr;
};

// The teacher for the window whose surface is given.
std::unique_ptr<PositionTeacher> OpenPositionTeacher(const WindowDesktop& desktop, wxWindow* surface);
// The tracker behind the position box; nullptr where the input's own cursor
// query serves, polled at every tick.
std::unique_ptr<PointerTracker> OpenPointerTracker(const WindowDesktop& desktop);

// One implementation each.
std::unique_ptr<PositionTeacher> OpenGrabPositionTeacher(wxWindow* surface);
std::unique_ptr<PositionTeacher> OpenWin32CoverPositionTeacher(wxWindow* surface);
std::unique_ptr<PointerTracker> OpenSightingsPointerTracker(PointerSightings& sightings);

}  // namespace klikomat
