#pragma once

#include <functional>
#include <optional>

#include "playback/mouse_input.h"

namespace klikomat {

// Teaches a position: after Begin, the next left-button press anywhere on the
// desktop is taken for Klikomat: neither it nor its release reaches another
// program.
class PositionTeacher {
public:
    // The press's position in layout coordinates, or nothing where the teacher
    // does not know it (the caller then takes the position of its last tick).
    using Taught = std::function<void(std::optional<ScreenPoint>)>;
    using Cancelled = std::function<void()>;

    virtual ~PositionTeacher() = default;

    // Starts teaching, or takes the pointer again when teaching already. The
    // callbacks run on the UI thread, at most one of them, once; onCancelled
    // when the user gives up (Esc) or the desktop takes the surfaces away.
    // False when the desktop refused.
    virtual bool Begin(Taught onTaught, Cancelled onCancelled) = 0;
    // Lets go of the pointer, so that another program can have it; a press on
    // the window's own surface may still end the teaching.
    virtual void LetGo() = 0;
    // Ends teaching without a position and without calling back.
    virtual void Cancel() = 0;
};

}  // namespace klikomat
