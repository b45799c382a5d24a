#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "playback/mouse_input.h"

namespace klikomat {

// Where the pointer is, for the window's position box. Implementations wake
// the caller only while the pointer moves.
class PointerTracker {
public:
    virtual ~PointerTracker() = default;
    // onMoved runs on the UI thread soon after the pointer moved.
    virtual void Watch(std::function<void()> onMoved) = 0;
    // The pointer's position now, or nothing where it is not known.
    virtual std::optional<ScreenPoint> Position() = 0;
};

}  // namespace klikomat
