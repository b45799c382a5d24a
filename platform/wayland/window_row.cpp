#include "platform/wayland/position_teacher.h"
#include "platform/window/window_desktop.h"
#include "platform/x11/cover_teacher.h"

namespace klikomat {

extern const CoversOpener kWaylandTeachingCovers[3] = {
    [](PointerSightings* sightings) { return ShowWaylandCovers(sightings, WaylandCoverShell::LayerShell); },
    ShowXCover,
    [](PointerSightings* sightings) { return ShowWaylandCovers(sightings, WaylandCoverShell::FullScreenWindow); },
};

// See-through surfaces over every output catch the teaching press; they and
// the input's own moves tell where the pointer is.
extern const WindowRow kWlrootsWindowRow = {
    .backend = DesktopBackend::Wlroots,
    .openTeacher = nullptr,
    .covers = kWaylandTeachingCovers,
    .openTracker = [](PointerSightings* sightings) -> std::unique_ptr<PointerTracker> {
        if (sightings == nullptr) return nullptr;
        return OpenSightingsPointerTracker(*sightings);
    },
    .readsSightings = true,
};

}  // namespace klikomat
