#pragma once

#include <memory>
#include <span>

#include "platform/desktop_backend.h"
#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_tracker.h"
#include "platform/input/position_teacher.h"
#include "platform/input/teaching_covers.h"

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

// The window's part of a backend's row (see backend_table.h): how it teaches
// a position and what serves its position box. Each backend's folder defines
// its own (window_row.cpp), and only the window links them, so that the
// players take in no toolkit.
struct WindowRow {
    DesktopBackend backend;
    // A teacher of the backend's own; nullptr where the covers below teach,
    // or, without covers, the window's own grab of the pointer.
    std::unique_ptr<PositionTeacher> (*openTeacher)(wxWindow* surface);
    // Surfaces over the whole desktop that take the teaching press, in the
    // order they are tried: the first kind that can be shown is.
    std::span<const CoversOpener> covers;
    // The tracker behind the position box; nullptr where the input's own
    // cursor query serves, polled at every tick, or the backend's own
    // tracker does (WindowDesktop::pointer).
    std::unique_ptr<PointerTracker> (*openTracker)(PointerSightings* sightings);
    // Whether the covers or the tracker read the pointer sightings, which
    // the window then keeps for them.
    bool readsSightings;
};

// The window's row of backend; nullptr where this system has no such backend.
const WindowRow* FindWindowRow(DesktopBackend backend);

// The teacher for the window whose surface is given.
std::unique_ptr<PositionTeacher> OpenPositionTeacher(const WindowDesktop& desktop, wxWindow* surface);
// The tracker behind the position box; nullptr where the input's own cursor
// query serves, polled at every tick. The backend's own tracker yields to the
// sightings while there are any (the teaching covers see the pointer).
std::unique_ptr<PointerTracker> OpenPointerTracker(const WindowDesktop& desktop);
// Whether the backend follows the pointer itself, so that the window must
// keep its sightings for it.
bool FollowsPointerItself(DesktopBackend backend);

// The toolkit's: teaching by a grab of the pointer by the window's own
// surface, and the pointer where the input and the teaching surfaces last saw
// it, made stale by the pointer over the window (whose place a Wayland
// window does not learn).
std::unique_ptr<PositionTeacher> OpenGrabPositionTeacher(wxWindow* surface);
std::unique_ptr<PointerTracker> OpenSightingsPointerTracker(PointerSightings& sightings);

}  // namespace klikomat
