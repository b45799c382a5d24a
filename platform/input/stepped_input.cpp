/*
 * Turns a burst's pauses into due times instead of blocking: Sleep moves m_at on, later calls
 * queue with that time, and PlayDue sends the due ones in order.
 */
#include "platform/input/stepped_input.h"

#include <chrono>

namespace klikomat {

void SteppedInput::mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                               std::uintptr_t extraInfo) {
    const Step step{m_at.value_or(Clock::time_point{}), flags, dx, dy, data, extraInfo};
    if (m_at) {
        m_steps.push_back(step);
    } else {
        Send(step);
    }
}

void SteppedInput::Sleep(std::uint32_t milliseconds) {
    // Pauses add up: 50 ms then 30 ms, begun at 1000 ms, make the next call due at 1080 ms.
    m_at = m_at.value_or(m_now()) + std::chrono::milliseconds(milliseconds);
}

std::optional<SteppedInput::Clock::time_point> SteppedInput::NextDue() const {
    if (!m_steps.empty()) return m_steps.front().at;
    return m_at;
}

void SteppedInput::PlayDue(Clock::time_point now) {
    while (!m_steps.empty() && m_steps.front().at <= now) {
        const Step step = m_steps.front();
        m_steps.pop_front();
        Send(step);
    }
    // A trailing pause must run out too before calls go straight through again.
    if (m_steps.empty() && m_at && *m_at <= now) m_at.reset();
}

void SteppedInput::Stop() {
    m_steps.clear();
    m_at.reset();
    // Without the move flag the position is ignored: buttons act at the pointer.
    if (const std::uint32_t up = m_held.TakeReleases(); up != 0) m_desktop.mouse_event(up, 0, 0, 0, 0);
}

void SteppedInput::Send(const Step& step) {
    // Noted on sending, not queueing, so Stop releases only presses already passed to the desktop.
    m_held.Note(step.flags);
    m_desktop.mouse_event(step.flags, step.dx, step.dy, step.data, step.extraInfo);
}

}  // namespace klikomat
