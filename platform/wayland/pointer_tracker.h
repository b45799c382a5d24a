#pragma once

#include <memory>

#include "platform/input/pointer_tracker.h"

namespace klikomat {

class PointerSightings;

// The pointer where the input and the teaching surfaces last saw it.
std::unique_ptr<PointerTracker> OpenSightingsPointerTracker(PointerSightings& sightings);

}  // namespace klikomat
