#pragma once

#include <memory>

#include "platform/input/teaching_covers.h"

namespace klikomat {

// One see-through window of the X server over its whole screen: on a Wayland
// desktop, Xwayland's, whose root is the layout.
std::unique_ptr<TeachingCovers> ShowXCover(PointerSightings* sightings);

}  // namespace klikomat
