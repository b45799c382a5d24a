#include "ui/window_ticks.h"

namespace klikomat {

WindowTicks::WindowTicks(const EventProgram& program, MouseInput& desktop, std::unique_ptr<PointerTracker> tracker,
                         std::function<void()> onTick)
    : m_program(program),
      m_onTick(std::move(onTick)),
      m_tracker(std::move(tracker)),
      m_steps(desktop),
      m_timer([this] { OnTimer(); }, m_steps),
      m_input(m_steps, m_timer.Clock(), m_tracker.get()) {
    if (m_tracker) {
        m_tracker->Watch([this] {
            m_moved = true;
            m_timer.Wake();
        });
    }
}

void WindowTicks::OnTimer() {
    const bool moved = m_moved;
    m_moved = false;
    if (m_tracker && m_program.stopped != 0 && !moved) {
        // The last tick read where the pointer still is.
        m_timer.Hold();
        return;
    }
    m_onTick();
}

void WindowTicks::Poll() {
    if (m_program.stopped == 0) return;
    m_moved = false;
    m_onTick();
}

}  // namespace klikomat
