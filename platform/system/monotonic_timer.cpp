/*
 * Works out a periodic timer's due times from earlier due times where it can, so lateness does not
 * add up.
 */
#include "platform/system/monotonic_timer.h"

#include <algorithm>

namespace klikomat {

void MonotonicTimer::Arm(std::uint32_t intervalMs, Clock::time_point now) {
    m_interval = std::chrono::milliseconds(std::max<std::uint32_t>(intervalMs, 1));
    m_due = m_tickClock.value_or(now) + m_interval;
    if (now - m_due >= kCatchUpLimit) m_due = now + m_interval;
}

void MonotonicTimer::TakeTick(Clock::time_point now) {
    Clock::time_point tick = m_due;
    // At 30 ms, a tick due at 0 and taken at 100 becomes the one at 90; the next is due at 120.
    if (now - tick >= m_interval && now - tick >= kCatchUpLimit) tick += (now - tick) / m_interval * m_interval;
    m_tickClock = tick;
    m_due = tick + m_interval;
}

void MonotonicTimer::Paused(Clock::duration pause) {
    if (m_tickClock) *m_tickClock += pause;
}

void MonotonicTimer::SkipMissed(Clock::time_point now) {
    // The + 1 lands strictly after now, even when now is itself a due time.
    if (m_due <= now) m_due += ((now - m_due) / m_interval + 1) * m_interval;
}

std::int64_t WholeMillisecondsUntil(MonotonicTimer::Clock::time_point due, MonotonicTimer::Clock::time_point now) {
    if (due <= now) return 0;
    return std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
}

}  // namespace klikomat
