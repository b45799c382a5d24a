/*
 * Turns one event of the program into mouse_event calls, then arms the timer for the event after
 * it. PerformAction plays an event whose extras are at their defaults here and hands any other to
 * PerformExtendedBurst. Pixels are scaled to absolute positions first; once the calls and their
 * blocking pauses are done, IntervalAfterAction takes an allowance for the pauses off the wait.
 * AbsoluteToPixel goes the other way, for DecodeMouseEvent.
 */
#include "playback/mouse_action.h"

#include <algorithm>

#include "playback/extended_burst.h"

namespace klikomat {

namespace {

constexpr std::uint32_t kPressMs = kDefaultHoldMs;
constexpr std::uint32_t kBetweenClicksMs = kDoubleClickGapMs;
constexpr std::int32_t kSingleClickAllowanceMs = 10;
constexpr std::int32_t kDoubleClickAllowanceMs = 80;  // although the pauses add up to 70

std::int32_t Scale(std::int16_t pixel, std::int32_t span, std::int32_t extent) {
    if (extent == 0) return 0;
    // |pixel| <= 32768, so the product fits in 32 bits; / truncates toward zero.
    return (static_cast<std::int32_t>(pixel) * span) / extent;
}

void Click(MouseInput& input, std::int32_t ax, std::int32_t ay, std::uint32_t down, std::uint32_t up) {
    input.mouse_event(down, ax, ay, 0, 0);
    input.Sleep(kPressMs);
    input.mouse_event(up, ax, ay, 0, 0);
}


}  // namespace

// The two spans can differ by one: pixel 960 of 1920 gives 32768 here and 32767 from ScaleForMove.
std::int32_t ScaleForClick(std::int16_t pixel, std::int32_t extent) {
    return Scale(pixel, 65536, extent);
}

std::int32_t ScaleForMove(std::int16_t pixel, std::int32_t extent) {
    return Scale(pixel, 65535, extent);
}

// Scaling truncates, so the way back rounds up: pixel 100 of 1920 scales to 3413, and 3413 * 1920
// / 65536 is 99.99, which gives 100 again.
std::int32_t AbsoluteToPixel(std::int32_t absolute, std::int32_t extent) {
    const std::int64_t product = static_cast<std::int64_t>(absolute) * extent;
    // Ceiling division by 65536 for either sign.
    std::int64_t pixel = product / 65536;
    if (product % 65536 > 0) ++pixel;
    return static_cast<std::int32_t>(pixel);
}

std::uint32_t IntervalAfterAction(std::int32_t waitSeconds, std::int32_t allowanceMs) {
    const std::int32_t played = waitSeconds < kMinPlayedWaitSeconds ? kMinPlayedWaitSeconds : waitSeconds;
    // Unsigned, because a signed product could overflow, which is undefined. A wait of 3 less 10
    // gives 2990; a wait of 2147484 passes the signed range, reads as negative below and is raised
    // to the minimum.
    const std::uint32_t bits = static_cast<std::uint32_t>(played) * 1000u -
                               static_cast<std::uint32_t>(allowanceMs);
    const std::int32_t interval = static_cast<std::int32_t>(bits);
    return interval < static_cast<std::int32_t>(kMinTimerIntervalMs) ? kMinTimerIntervalMs
                                                                      : static_cast<std::uint32_t>(interval);
}

void PerformAction(const EventProgram& program, int n, MouseInput& input, RunView& view, Variation& variation) {
    const int code = program.eventAction[n];
    // Returns without arming the timer, so its current period stays in force.
    if (code < 0 || code >= kMouseActionCount) return;
    // The extended burst arms the timer itself, so nothing below may run after it.
    if (!program.extensions.events[n].IsDefault()) {
        PerformExtendedBurst(program, n, input, view, variation);
        return;
    }

    const std::int16_t x = program.eventX[n];
    const std::int16_t y = program.eventY[n];
    const std::int32_t wait = program.eventWait[n];
    const auto action = static_cast<MouseAction>(code);

    if (action == MouseAction::MoveOnly) {
        input.mouse_event(kMouseMoveAbsolute, ScaleForMove(x, program.screenWidth),
                          ScaleForMove(y, program.screenHeight), 0, 0);
        // A move has no pauses, so nothing is taken off the wait.
        view.ArmTimer(IntervalAfterAction(wait, 0));
        return;
    }

    const std::int32_t ax = ScaleForClick(x, program.screenWidth);
    const std::int32_t ay = ScaleForClick(y, program.screenHeight);
    const bool left = action == MouseAction::LeftClick || action == MouseAction::LeftDoubleClick;
    const bool twice = action == MouseAction::LeftDoubleClick || action == MouseAction::RightDoubleClick;
    const std::uint32_t down = left ? kMouseLeftDown : kMouseRightDown;
    const std::uint32_t up = left ? kMouseLeftUp : kMouseRightUp;

    // Only the first call of a burst moves; the button calls carry the same
    // position without the move flag.
    input.mouse_event(kMouseMoveAbsolute, ax, ay, 0, 0);
    Click(input, ax, ay, down, up);
    if (twice) {
        input.Sleep(kBetweenClicksMs);
        Click(input, ax, ay, down, up);
    }
    view.ArmTimer(IntervalAfterAction(wait, twice ? kDoubleClickAllowanceMs : kSingleClickAllowanceMs));
}

}  // namespace klikomat
