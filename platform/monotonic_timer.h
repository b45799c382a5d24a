#pragma once

#include <chrono>
#include <cstdint>

namespace klikomat {

// One periodic timer on the monotonic clock, with the rules the run loop relies
// on: arming replaces the interval and counts the period afresh from that
// moment; between armings the ticks fall due every interval, with no drift.
// The timer only keeps time; the caller waits for Due() and delivers the tick.
class MonotonicTimer {
public:
    using Clock = std::chrono::steady_clock;

    explicit MonotonicTimer(std::uint32_t intervalMs) { Arm(intervalMs); }

    // An interval of 0 is taken as 1 ms, so ticks never fall due in a rush.
    void Arm(std::uint32_t intervalMs) { Arm(intervalMs, Clock::now()); }
    void Arm(std::uint32_t intervalMs, Clock::time_point now);

    Clock::time_point Due() const { return m_due; }
    Clock::duration Interval() const { return m_interval; }

    // Takes the tick that has fallen due. The next one falls due an interval
    // later; ticks missed meanwhile are dropped, not delivered one after another.
    // Call it before running the tick's handler, so that a re-arm there wins.
    void TakeTick() { TakeTick(Clock::now()); }
    void TakeTick(Clock::time_point now);

private:
    Clock::duration m_interval{};
    Clock::time_point m_due{};
};

}  // namespace klikomat
