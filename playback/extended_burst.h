#pragma once

#include <cstdint>

#include "model/event_program.h"
#include "playback/mouse_input.h"
#include "playback/run_view.h"
#include "playback/variation.h"

namespace klikomat {

// The interval after a burst for a wait in milliseconds: the wait less the
// burst's pauses, 0 (the next event right after the burst) when the wait is
// shorter than the burst.
std::uint32_t IntervalAfterBurst(std::int32_t waitMs, std::int32_t pausedMs);

// How many moves a drag makes on its way: one per 10 ms of its hold, at
// least one, at most 100.
std::int32_t DragSteps(std::int32_t holdMs);

// Event n's burst when it has settings beyond its record (a hold, a
// millisecond wait, variation, an extended action, acting where the pointer
// is), and the re-arm of the timer. The bursts are the record's as far as
// the settings leave them: a click is a move, a press, the hold and a
// release; a double click two with 50 ms between them. The timer is armed for
// the wait less the burst's pauses, whatever the action, so that the next
// event starts its wait after this one's start (the pauses move the tick's
// clock by exactly the time asked).
void PerformExtendedBurst(const EventProgram& program, int n, MouseInput& input, RunView& view,
                          Variation& variation);

}  // namespace klikomat
