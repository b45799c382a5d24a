#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace klikomat {

// One periodic timer on the monotonic clock, with the rules the run loop relies
// on: arming replaces the interval and starts a new period; between armings
// the ticks fall due every interval, with no drift. The timer only keeps time;
// the caller waits for Due() and delivers the tick.
//
// A tick's handler runs on a clock of its own that starts at the tick's due
// time and moves on by exactly the pauses it reports (Paused), as the virtual
// clock of a dry run does. Arming inside the handler counts the new period
// from that clock, so neither a tick's lateness nor the time its input calls
// and pauses really took lengthens the period: the run keeps to the times the
// waits give. Arming outside a tick counts from now.
class MonotonicTimer {
public:
    using Clock = std::chrono::steady_clock;

    // Ticks behind their time by less than this are still delivered at their
    // own due times, one after another, so that waits of a few milliseconds
    // keep their count; beyond it (a stall, a suspended machine) the missed
    // ones are dropped. Waits of a second never fall a whole period behind
    // by less than this.
    static constexpr Clock::duration kCatchUpLimit = std::chrono::milliseconds(100);

    explicit MonotonicTimer(std::uint32_t intervalMs) { Arm(intervalMs); }

    // An interval of 0 is taken as 1 ms, so ticks never fall due in a rush. A
    // period that ran out more than kCatchUpLimit ago (the handler ran that
    // late) counts from now instead.
    void Arm(std::uint32_t intervalMs) { Arm(intervalMs, Clock::now()); }
    void Arm(std::uint32_t intervalMs, Clock::time_point now);

    Clock::time_point Due() const { return m_due; }
    Clock::duration Interval() const { return m_interval; }

    // Takes the tick that has fallen due and starts its handler's clock at the
    // tick's due time. The next one falls due an interval later. A tick more
    // than kCatchUpLimit late stands for every tick missed meanwhile, which
    // are dropped, not delivered one after another. Call it before running
    // the handler, so that a re-arm there wins.
    void TakeTick() { TakeTick(Clock::now()); }
    void TakeTick(Clock::time_point now);
    // Inside a tick: the handler paused for this long.
    void Paused(Clock::duration pause);
    // The handler has returned.
    void EndTick() { m_tickClock.reset(); }

    // Drops the ticks that fell due before now, keeping the phase: the next one
    // falls due at the first time of the period's rhythm after now.
    void SkipMissed(Clock::time_point now);

private:
    Clock::duration m_interval{};
    Clock::time_point m_due{};
    std::optional<Clock::time_point> m_tickClock;
};

// What a toolkit timer that counts whole milliseconds is set for, so that it
// fires at due: rounded up, so it is never early, and 0 once due has come, so
// that a tick behind its time comes at once rather than a period later.
std::int64_t WholeMillisecondsUntil(MonotonicTimer::Clock::time_point due, MonotonicTimer::Clock::time_point now);

}  // namespace klikomat
