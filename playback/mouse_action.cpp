#include "playback/mouse_action.h"

#include <algorithm>

namespace klikomat {

namespace {

constexpr std::uint32_t kPressMs = 10;
constexpr std::uint32_t kBetweenClicksMs = 50;
constexpr std::int32_t kSingleClickAllowanceMs = 10;
constexpr std::int32_t kDoubleClickAllowanceMs = 80;  // although the pauses add up to 70

std::int32_t Scale(std::int16_t pixel, std::int32_t span, std::int32_t extent) {
    if (extent == 0) return 0;
    // |pixel| <= 32768, so the product fits in 32 bits; / truncates toward zero.
    return (static_cast<std::int32_t>(pixel) * span) / extent;
}

void Click(MouseInput& input, std::int32_t ax, std::int32_t ay, std::uint32_t down, std::uint32_t up,
           std::uint32_t holdMs = kPressMs) {
    input.mouse_event(down, ax, ay, 0, 0);
    // A hold of 0 releases at once: no pause at all, not even a zero one.
    if (holdMs > 0) input.Sleep(holdMs);
    input.mouse_event(up, ax, ay, 0, 0);
}

// A coordinate moved by the variation stays on the screen, or no further off
// it than the taught one, and within what an event's position can hold.
std::int16_t KeptOnScreen(std::int32_t varied, std::int16_t taught, std::int32_t extent) {
    const std::int32_t low = std::min<std::int32_t>(taught, 0);
    const std::int32_t high = std::max<std::int32_t>(taught, extent - 1);
    return static_cast<std::int16_t>(std::clamp(std::clamp(varied, low, high), -32768, 32767));
}

}  // namespace

std::int32_t ScaleForClick(std::int16_t pixel, std::int32_t extent) {
    return Scale(pixel, 65536, extent);
}

std::int32_t ScaleForMove(std::int16_t pixel, std::int32_t extent) {
    return Scale(pixel, 65535, extent);
}

std::int32_t AbsoluteToPixel(std::int32_t absolute, std::int32_t extent) {
    const std::int64_t product = static_cast<std::int64_t>(absolute) * extent;
    // Ceiling division by 65536 for either sign.
    std::int64_t pixel = product / 65536;
    if (product % 65536 > 0) ++pixel;
    return static_cast<std::int32_t>(pixel);
}

std::uint32_t IntervalAfterAction(std::int32_t waitSeconds, std::int32_t allowanceMs) {
    const std::int32_t played = waitSeconds < kMinPlayedWaitSeconds ? kMinPlayedWaitSeconds : waitSeconds;
    const std::uint32_t bits = static_cast<std::uint32_t>(played) * 1000u -
                               static_cast<std::uint32_t>(allowanceMs);
    const std::int32_t interval = static_cast<std::int32_t>(bits);
    return interval < static_cast<std::int32_t>(kMinTimerIntervalMs) ? kMinTimerIntervalMs
                                                                      : static_cast<std::uint32_t>(interval);
}

std::uint32_t IntervalAfterBurst(std::int32_t waitMs, std::int32_t allowanceMs) {
    const std::int64_t interval = static_cast<std::int64_t>(waitMs) - allowanceMs;
    return interval > 0 ? static_cast<std::uint32_t>(interval) : 0;
}

std::int32_t BurstAllowanceMs(MouseAction action, std::int32_t holdMs) {
    switch (action) {
    case MouseAction::LeftClick:
    case MouseAction::RightClick:
        return holdMs;
    case MouseAction::LeftDoubleClick:
    case MouseAction::RightDoubleClick:
        // The allowance always given, with the two holds in it as they are:
        // the gap and 10 ms more than the pauses stay.
        return kDoubleClickAllowanceMs - 2 * static_cast<std::int32_t>(kPressMs) + 2 * holdMs;
    case MouseAction::MoveOnly:
        break;
    }
    return 0;
}

namespace {

// An event with settings beyond its record: its hold, its millisecond wait
// and its variation, on the same bursts and allowances.
void PerformExtendedAction(const EventProgram& program, int n, MouseAction action, MouseInput& input, RunView& view,
                           Variation& variation) {
    const EventExtras& extras = program.extensions.events[n];
    const ScreenPoint taught{program.eventX[n], program.eventY[n]};
    const ScreenPoint varied = variation.InDisc(taught, extras.jitterPixels);
    const std::int16_t x = KeptOnScreen(varied.x, program.eventX[n], program.screenWidth);
    const std::int16_t y = KeptOnScreen(varied.y, program.eventY[n], program.screenHeight);

    const std::int32_t seconds = std::max(program.eventWait[n], kMinPlayedWaitSeconds);
    const std::int32_t waitMs = extras.waitMs != 0 ? extras.waitMs : seconds * 1000;
    const std::int32_t playedWaitMs = std::max<std::int32_t>(waitMs + variation.Spread(extras.waitJitterMs), 1);
    const std::int32_t holdMs = std::clamp(extras.holdMs, 0, kMaxHoldMs);

    if (action == MouseAction::MoveOnly) {
        input.mouse_event(kMouseMoveAbsolute, ScaleForMove(x, program.screenWidth),
                          ScaleForMove(y, program.screenHeight), 0, 0);
        view.ArmTimer(IntervalAfterBurst(playedWaitMs, 0));
        return;
    }
    const std::int32_t ax = ScaleForClick(x, program.screenWidth);
    const std::int32_t ay = ScaleForClick(y, program.screenHeight);
    const bool left = action == MouseAction::LeftClick || action == MouseAction::LeftDoubleClick;
    const bool twice = action == MouseAction::LeftDoubleClick || action == MouseAction::RightDoubleClick;
    const std::uint32_t down = left ? kMouseLeftDown : kMouseRightDown;
    const std::uint32_t up = left ? kMouseLeftUp : kMouseRightUp;
    input.mouse_event(kMouseMoveAbsolute, ax, ay, 0, 0);
    Click(input, ax, ay, down, up, static_cast<std::uint32_t>(holdMs));
    if (twice) {
        input.Sleep(kBetweenClicksMs);
        Click(input, ax, ay, down, up, static_cast<std::uint32_t>(holdMs));
    }
    view.ArmTimer(IntervalAfterBurst(playedWaitMs, BurstAllowanceMs(action, holdMs)));
}

}  // namespace

void PerformAction(const EventProgram& program, int n, MouseInput& input, RunView& view, Variation& variation) {
    const int code = program.eventAction[n];
    if (code < 0 || code >= kMouseActionCount) return;
    if (!program.extensions.events[n].IsDefault()) {
        PerformExtendedAction(program, n, static_cast<MouseAction>(code), input, view, variation);
        return;
    }

    const std::int16_t x = program.eventX[n];
    const std::int16_t y = program.eventY[n];
    const std::int32_t wait = program.eventWait[n];
    const auto action = static_cast<MouseAction>(code);

    if (action == MouseAction::MoveOnly) {
        input.mouse_event(kMouseMoveAbsolute, ScaleForMove(x, program.screenWidth),
                          ScaleForMove(y, program.screenHeight), 0, 0);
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
