#pragma once

#include <cstdint>

#include "model/event_program.h"
#include "playback/mouse_input.h"
#include "playback/run_view.h"
#include "playback/variation.h"

namespace klikomat {

// A wait below this (0 or negative, which Start lets through or a run meets
// when an event is changed under it) plays as this many seconds, never as a
// burst every few milliseconds.
constexpr std::int32_t kMinPlayedWaitSeconds = 1;

// The shortest period the timer takes; an interval below it (only a wait far
// beyond the cap, whose W * 1000 wraps around) is raised to it.
constexpr std::uint32_t kMinTimerIntervalMs = 10;

// The pause between the two clicks of a double click.
constexpr std::uint32_t kDoubleClickGapMs = 50;

// Pixel to absolute position (0 to 65535) for the click actions and for the
// move-only action. Signed, truncating toward zero; an extent of 0 gives 0.
std::int32_t ScaleForClick(std::int16_t pixel, std::int32_t extent);
std::int32_t ScaleForMove(std::int16_t pixel, std::int32_t extent);

// The inverse of both scalings: the pixel whose scaled value is absolute, as
// ceil(absolute * extent / 65536). Exact for every pixel of every extent.
std::int32_t AbsoluteToPixel(std::int32_t absolute, std::int32_t extent);

// The timer interval after an action, W * 1000 less the burst's allowance, in
// 32-bit wrap-around arithmetic, raised to kMinTimerIntervalMs when below it;
// W is the wait raised to kMinPlayedWaitSeconds.
std::uint32_t IntervalAfterAction(std::int32_t waitSeconds, std::int32_t allowanceMs);

// Performs event n's burst and re-arms the timer; an action code outside 0 to 4
// does nothing at all. An event whose extras are all at their defaults plays
// exactly as its record says; variation draws the jitter of the others.
void PerformAction(const EventProgram& program, int n, MouseInput& input, RunView& view, Variation& variation);

}  // namespace klikomat
