#pragma once

#include <optional>

#include "playback/mouse_input.h"

namespace klikomat {

class WaylandGlobals;

// Where the pointer is, in the layout, found by covering every output for a
// moment with a surface that shows nothing: a Wayland client learns the
// pointer's place only from the compositor telling one of its surfaces that
// the pointer entered it. The application under the pointer sees it leave and
// come back. Nothing without layer-shell or a pointer on the seat, or when
// the compositor tells no cover within a few round trips.
std::optional<ScreenPoint> SightPointer(WaylandGlobals& wayland);

}  // namespace klikomat
