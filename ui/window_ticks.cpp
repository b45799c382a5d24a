#include "ui/window_ticks.h"

namespace klikomat {

WindowTicks::WindowTicks(const EventProgram& program, MouseInput& desktop, std::unique_ptr<PointerTracker> tracker,
                         std::function<void()> onTick, std::function<void()> onMovedInRun)
    : m_program(program),
      m_onTick(std::move(onTick)),
      m_onMovedInRun(std::move(onMovedInRun)),
      m_tracker(std::move(tracker)),
      m_steps(desktop),
      m_timer([this] { OnTimer(); }, m_steps),
      m_input(m_steps, m_timer.Clock(), m_tracker.get()) {
    if (m_tracker) m_tracker->Watch([this] { OnMoved(); });
}

void WindowTicks::OnMoved() {
    m_moved = true;
    if (m_program.stopped != 0) {
        m_timer.Wake();
    } else if (!m_ticking) {
        ShowMoveInRun();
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
    m_ticking = true;
    m_onTick();
    m_ticking = false;
    // The event just played moved the pointer: shown now, not a wait from now.
    // The moves of its later steps come through OnMoved as they are made.
    if (m_moved && m_program.stopped == 0) ShowMoveInRun();
}

void WindowTicks::ShowMoveInRun() {
    m_moved = false;
    if (m_onMovedInRun) m_onMovedInRun();
}

void WindowTicks::Poll() {
    if (m_program.stopped == 0) return;
    m_moved = false;
    m_onTick();
}

}  // namespace klikomat
