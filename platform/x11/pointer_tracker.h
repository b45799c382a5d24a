#pragma once

#include <memory>

#include "platform/input/pointer_tracker.h"

namespace klikomat {

// The X11 pointer, watched through the UI thread's main loop. Nothing when the
// display cannot report pointer motion (no display, or no XInput 2 raw
// events); the caller then polls.
std::unique_ptr<PointerTracker> OpenX11PointerTracker();

}  // namespace klikomat
