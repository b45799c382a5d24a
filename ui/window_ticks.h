#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "model/event_program.h"
#include "platform/input/paced_input.h"
#include "platform/input/pointer_tracker.h"
#include "platform/input/stepped_input.h"
#include "ui/widgets/tick_timer.h"

namespace klikomat {

// Timer 1 of the main window, and the desktop its ticks act on. While no run
// is in progress a tick only refreshes the position box, so where the pointer
// can be tracked the ticks stop while it is still and the window sleeps; the
// pointer's first move brings them back at the next time of their rhythm, so
// the box changes when and as it always did. During a run a tick reads the
// position before it plays its event, whose wait can be long: a move the
// tracker hears then (the event's own among them) is shown at once. A tick's
// burst never sleeps on the UI thread: its steps play out on the same timer,
// and the next tick waits for them.
class WindowTicks {
public:
    // tracker: where the pointer is, for this desktop; nullptr where it cannot
    // be watched, and the ticks then never stop. onMovedInRun shows the
    // position between the ticks of a run.
    WindowTicks(const EventProgram& program, MouseInput& desktop, std::unique_ptr<PointerTracker> tracker,
                std::function<void()> onTick, std::function<void()> onMovedInRun);

    // The desktop for the scheduler: its pauses are timed by these ticks.
    MouseInput& Input() { return m_input; }
    // Stop: the burst playing ends at once, letting go of what it holds.
    void StopBurst() { m_timer.StopBurst(); }
    // Whether the last tick's burst is still playing out.
    bool BurstPlaying() const { return m_steps.Playing(); }
    // Runs once the burst of the tick being handled has played out.
    void AfterBurst(std::function<void()> then) { m_timer.AfterBurst(std::move(then)); }
    // Whether the position the last tick read is where the pointer is.
    bool PositionKnown() const { return m_input.PositionKnown(); }
    // ArmTimer.
    void Arm(std::uint32_t milliseconds) { m_timer.Arm(milliseconds); }
    // A run has started: its first event comes at the next tick.
    void Wake() { m_timer.Wake(); }
    // The position is wanted now (Set): one tick at once, outside the rhythm.
    void Poll();

private:
    void OnTimer();
    void OnMoved();
    void ShowMoveInRun();

    const EventProgram& m_program;
    std::function<void()> m_onTick;
    std::function<void()> m_onMovedInRun;
    std::unique_ptr<PointerTracker> m_tracker;
    SteppedInput m_steps;
    TickTimer m_timer;
    PacedInput m_input;
    bool m_moved = true;  // since the position was last read
    bool m_ticking = false;
};

}  // namespace klikomat
