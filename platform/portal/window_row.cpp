#include "platform/wayland/position_teacher.h"
#include "platform/window/window_desktop.h"

namespace klikomat {

// Teaching as on any Wayland desktop; the screen casts' cursor metadata
// serves the position box (WindowDesktop::pointer), and the covers' sightings
// while they see the pointer.
extern const WindowRow kPortalWindowRow = {
    .backend = DesktopBackend::Portal,
    .openTeacher = nullptr,
    .covers = kWaylandTeachingCovers,
    .openTracker = nullptr,
    .readsSightings = true,
};

}  // namespace klikomat
