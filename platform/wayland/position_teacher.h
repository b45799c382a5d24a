#pragma once

#include <memory>

#include "platform/input/teaching_covers.h"

namespace klikomat {

// The kinds of covers. With the layer shell (wlroots, KDE) the covers sit
// above everything; without it, full-screen windows, over which the
// compositor may paint black (mutter does, behind a surface not opaque).
enum class WaylandCoverShell { LayerShell, FullScreenWindow };
std::unique_ptr<TeachingCovers> ShowWaylandCovers(PointerSightings* sightings, WaylandCoverShell shell);

// The covers a Wayland desktop teaches with, in the order they are tried:
// those the desktop stays visible through, where they can be had (the layer
// shell's, then Xwayland's X cover), then full-screen windows.
extern const CoversOpener kWaylandTeachingCovers[3];

}  // namespace klikomat
