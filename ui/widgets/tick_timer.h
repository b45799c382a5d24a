#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/system/monotonic_timer.h"

namespace klikomat {

// The main window's timer: ticks fall due as a MonotonicTimer says and come
// on the UI thread, each from a one-shot toolkit timer set for it, so the
// toolkit's own lateness never adds up from one tick to the next.
class TickTimer {
public:
    explicit TickTimer(std::function<void()> onTick);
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

private:
    class Alarm;
    void Schedule();
    void OnAlarm();

    std::function<void()> m_onTick;
    MonotonicTimer m_clock;
    std::unique_ptr<Alarm> m_alarm;
    bool m_held = false;
};

}  // namespace klikomat
