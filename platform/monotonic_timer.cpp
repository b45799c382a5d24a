#include "platform/monotonic_timer.h"

#include <algorithm>

namespace klikomat {

void MonotonicTimer::Arm(std::uint32_t intervalMs, Clock::time_point now) {
    m_interval = std::chrono::milliseconds(std::max<std::uint32_t>(intervalMs, 1));
    m_due = now + m_interval;
}

void MonotonicTimer::TakeTick(Clock::time_point now) {
    m_due += m_interval;
    if (m_due <= now) {
        // Late by a period or more: keep the phase and skip to the next due time.
        const auto missed = (now - m_due) / m_interval + 1;
        m_due += missed * m_interval;
    }
}

}  // namespace klikomat
