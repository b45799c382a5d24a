#pragma once

#include <memory>

#include "platform/input/desktop_input.h"

namespace klikomat {

class PointerSightings;

// A virtual pointer on the Wayland display, reporting where it puts the
// pointer to sightings when given. Throws DesktopUnavailable.
std::unique_ptr<DesktopInput> OpenWlrootsDesktopInput(PointerSightings* sightings = nullptr);

}  // namespace klikomat
