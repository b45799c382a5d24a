#include "playback/extended_burst.h"

#include <algorithm>

#include "model/extended_actions.h"
#include "playback/mouse_action.h"

namespace klikomat {

namespace {

constexpr std::int32_t kDragStepMs = 10;
constexpr std::int32_t kMaxDragSteps = 100;

// What the burst presses, turns or moves.
struct BurstShape {
    enum class Kind { Move, Click, Scroll, Drag } kind = Kind::Move;
    std::uint32_t down = 0;
    std::uint32_t up = 0;
    bool twice = false;
    std::uint32_t wheel = 0;
    std::int32_t turn = 0;  // wheel data: notches times kWheelDelta
};

BurstShape ShapeOf(MouseAction recorded, const EventExtras& extras) {
    BurstShape shape;
    const std::int32_t turn = std::clamp(extras.notches, 1, kMaxNotches) * kWheelDelta;
    switch (extras.action) {
    case ExtendedAction::FromRecord:
        break;
    case ExtendedAction::MiddleClick:
    case ExtendedAction::MiddleDoubleClick:
        return {BurstShape::Kind::Click, kMouseMiddleDown, kMouseMiddleUp,
                extras.action == ExtendedAction::MiddleDoubleClick};
    case ExtendedAction::ScrollUp:
        return {BurstShape::Kind::Scroll, 0, 0, false, kMouseWheel, turn};
    case ExtendedAction::ScrollDown:
        return {BurstShape::Kind::Scroll, 0, 0, false, kMouseWheel, -turn};
    case ExtendedAction::ScrollLeft:
        return {BurstShape::Kind::Scroll, 0, 0, false, kMouseHWheel, -turn};
    case ExtendedAction::ScrollRight:
        return {BurstShape::Kind::Scroll, 0, 0, false, kMouseHWheel, turn};
    case ExtendedAction::LeftDrag:
        return {BurstShape::Kind::Drag, kMouseLeftDown, kMouseLeftUp};
    case ExtendedAction::RightDrag:
        return {BurstShape::Kind::Drag, kMouseRightDown, kMouseRightUp};
    }
    switch (recorded) {
    case MouseAction::LeftClick:
    case MouseAction::LeftDoubleClick:
        return {BurstShape::Kind::Click, kMouseLeftDown, kMouseLeftUp, recorded == MouseAction::LeftDoubleClick};
    case MouseAction::RightClick:
    case MouseAction::RightDoubleClick:
        return {BurstShape::Kind::Click, kMouseRightDown, kMouseRightUp, recorded == MouseAction::RightDoubleClick};
    case MouseAction::MoveOnly:
        break;
    }
    return shape;
}

// A coordinate moved by the variation stays on the screen, or no further off
// it than the one it varies, and within what an event's position can hold.
std::int16_t KeptOnScreen(std::int32_t varied, std::int32_t origin, std::int32_t extent) {
    const std::int32_t low = std::min<std::int32_t>(origin, 0);
    const std::int32_t high = std::max<std::int32_t>(origin, extent - 1);
    return static_cast<std::int16_t>(std::clamp(std::clamp(varied, low, high), -32768, 32767));
}

// The burst's pauses, counted as they are made: the period armed after the
// burst is the wait less them, so that the next event starts a wait after
// this one started, whatever the burst did meanwhile.
class BurstPauses {
public:
    explicit BurstPauses(MouseInput& input) : m_input(input) {}

    // A pause of 0 (a hold of 0) is none at all, not even a zero one.
    void Pause(std::int32_t milliseconds) {
        if (milliseconds <= 0) return;
        m_input.Sleep(static_cast<std::uint32_t>(milliseconds));
        m_pausedMs += milliseconds;
    }
    std::int32_t PausedMs() const { return m_pausedMs; }

private:
    MouseInput& m_input;
    std::int32_t m_pausedMs = 0;
};

void Press(MouseInput& input, BurstPauses& pauses, std::int32_t ax, std::int32_t ay, std::uint32_t flags,
           std::int32_t holdMs) {
    input.mouse_event(flags, ax, ay, 0, 0);
    pauses.Pause(holdMs);
}

}  // namespace

std::uint32_t IntervalAfterBurst(std::int32_t waitMs, std::int32_t pausedMs) {
    const std::int64_t interval = static_cast<std::int64_t>(waitMs) - pausedMs;
    return interval > 0 ? static_cast<std::uint32_t>(interval) : 0;
}

std::int32_t DragSteps(std::int32_t holdMs) {
    return std::clamp(holdMs / kDragStepMs, 1, kMaxDragSteps);
}

void PerformExtendedBurst(const EventProgram& program, int n, MouseInput& input, RunView& view,
                          Variation& variation) {
    const EventExtras& extras = program.extensions.events[n];
    const BurstShape shape = ShapeOf(static_cast<MouseAction>(program.eventAction[n]), extras);
    const std::int32_t width = program.screenWidth;
    const std::int32_t height = program.screenHeight;

    // Where it acts: the taught position, or the pointer's, varied around it.
    const ScreenPoint origin = extras.atPointer ? input.PointerNow()
                                                : ScreenPoint{program.eventX[n], program.eventY[n]};
    const ScreenPoint varied = variation.InDisc(origin, extras.jitterPixels);
    const std::int16_t x = KeptOnScreen(varied.x, origin.x, width);
    const std::int16_t y = KeptOnScreen(varied.y, origin.y, height);
    // At the pointer and not varied: no move at all.
    const bool moves = !extras.atPointer || extras.jitterPixels > 0;

    const std::int32_t seconds = std::max(program.eventWait[n], kMinPlayedWaitSeconds);
    const std::int32_t waitMs = extras.waitMs != 0 ? extras.waitMs : seconds * 1000;
    const std::int32_t playedWaitMs = std::max<std::int32_t>(waitMs + variation.Spread(extras.waitJitterMs), 1);
    const std::int32_t holdMs = std::clamp(extras.holdMs, 0, kMaxHoldMs);

    if (shape.kind == BurstShape::Kind::Move) {
        if (moves) input.mouse_event(kMouseMoveAbsolute, ScaleForMove(x, width), ScaleForMove(y, height), 0, 0);
        view.ArmTimer(IntervalAfterBurst(playedWaitMs, 0));
        return;
    }
    const std::int32_t ax = ScaleForClick(x, width);
    const std::int32_t ay = ScaleForClick(y, height);
    // Only a move carries the move flag; the others carry where it went.
    if (moves) input.mouse_event(kMouseMoveAbsolute, ax, ay, 0, 0);
    BurstPauses pauses(input);
    switch (shape.kind) {
    case BurstShape::Kind::Click:
        Press(input, pauses, ax, ay, shape.down, holdMs);
        input.mouse_event(shape.up, ax, ay, 0, 0);
        if (shape.twice) {
            pauses.Pause(static_cast<std::int32_t>(kDoubleClickGapMs));
            Press(input, pauses, ax, ay, shape.down, holdMs);
            input.mouse_event(shape.up, ax, ay, 0, 0);
        }
        break;
    case BurstShape::Kind::Scroll:
        input.mouse_event(shape.wheel, ax, ay, shape.turn, 0);
        break;
    case BurstShape::Kind::Drag: {
        // From the start to the end in even steps over the hold, the button
        // down all the way; released at the end.
        input.mouse_event(shape.down, ax, ay, 0, 0);
        const std::int32_t steps = DragSteps(holdMs);
        std::int32_t bx = ax;
        std::int32_t by = ay;
        for (std::int32_t step = 1; step <= steps; ++step) {
            pauses.Pause(holdMs * step / steps - holdMs * (step - 1) / steps);
            const std::int32_t px = x + (extras.toX - x) * step / steps;
            const std::int32_t py = y + (extras.toY - y) * step / steps;
            bx = ScaleForClick(static_cast<std::int16_t>(px), width);
            by = ScaleForClick(static_cast<std::int16_t>(py), height);
            input.mouse_event(kMouseMoveAbsolute, bx, by, 0, 0);
        }
        input.mouse_event(shape.up, bx, by, 0, 0);
        break;
    }
    case BurstShape::Kind::Move:
        break;
    }
    view.ArmTimer(IntervalAfterBurst(playedWaitMs, pauses.PausedMs()));
}

}  // namespace klikomat
