#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input/stepped_input.h"
#include "platform/system/monotonic_timer.h"

namespace klikomat {

// The main window's timer: ticks fall due as a MonotonicTimer says and come
// on the UI thread, each from a one-shot toolkit timer set for it, so the
// toolkit's own lateness never adds up from one tick to the next. The same
// toolkit timer plays out the steps of a tick's burst at their times; while
// a burst plays, the next tick waits for it, so a tick never starts inside
// another.
class TickTimer {
public:
    TickTimer(std::function<void()> onTick, SteppedInput& steps);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // (Re)starts the ticks with this period; see MonotonicTimer::Arm.
    void Arm(std::uint32_t milliseconds);
    // The clock the tick being handled runs on, for its pauses.
    MonotonicTimer& Clock() { return m_clock; }

    // No tick comes until Wake or Arm. Wake brings the next one at the first
    // time of the period's rhythm after now.
    void Hold();
    void Wake();

    // Runs once the burst now playing has played out (at once when none is).
    void AfterBurst(std::function<void()> then);
    // Ends the burst now playing at once (SteppedInput::Stop).
    void StopBurst();

private:
    class Alarm;
    void Schedule();
    void OnAlarm();
    void AfterSteps();

    std::function<void()> m_onTick;
    SteppedInput& m_steps;
    MonotonicTimer m_clock;
    std::unique_ptr<Alarm> m_alarm;
    std::function<void()> m_afterBurst;
    bool m_held = false;
};

}  // namespace klikomat
