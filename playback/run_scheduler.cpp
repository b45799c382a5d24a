#include "playback/run_scheduler.h"

#include <utility>

#include "model/decimal_text.h"
#include "playback/mouse_action.h"

namespace klikomat {

bool RunScheduler::StartRun() {
    const int first = m_program.FindFirstEnabled();
    if (first > kMaxEvents) {
        m_view.ShowMessage(kNoEventsEnabledText);
        return false;
    }
    if (m_program.HasEnabledZeroWait()) {
        m_view.ShowMessage(kZeroWaitText);
        return false;
    }
    m_program.firstEvent = static_cast<std::int16_t>(first);
    m_program.nextEvent = static_cast<std::int16_t>(first);
    m_program.stopped = 0;
    m_roundsDone = 0;
    m_paused = false;
    m_lastPlayed = 0;
    m_view.SetEditingEnabled(false);
    return true;
}

void RunScheduler::StopRun() {
    m_program.stopped = 1;
    m_paused = false;
    m_view.ShowStatus(kStoppedStatusText);
    m_view.SetEditingEnabled(true);
    m_view.ArmTimer(kIdleTickMs);
}

void RunScheduler::OnTick() {
    ShowCursorPosition();
    if (m_program.stopped == 0 && !m_paused) RunNextEvent(m_program.nextEvent);
}

bool RunScheduler::PauseRun() {
    if (m_program.stopped != 0 || m_paused) return false;
    m_paused = true;
    if (m_performing != 0) m_pausedInBurst = true;
    return true;
}

bool RunScheduler::PauseRunCuttingBurst() {
    if (!PauseRun()) return false;
    if (m_lastPlayed != 0) {
        m_program.nextEvent = static_cast<std::int16_t>(m_lastPlayed);
        if (std::exchange(m_lastEndedRound, false)) --m_roundsDone;
        m_lastPlayed = 0;
    }
    return true;
}

bool RunScheduler::ResumeRun() {
    if (m_program.stopped != 0 || !m_paused) return false;
    m_paused = false;
    // The wait in progress belongs to what played before the pause: the run
    // goes on at once, not at the next idle tick, as a key's press asks.
    m_view.ArmTimer(0);
    return true;
}

void RunScheduler::ShowCursorPosition() {
    const ScreenPoint cursor = m_input.GetCursorPos();
    m_program.cursorX = cursor.x;
    m_program.cursorY = cursor.y;
    m_view.ShowCursorPosition(FormatDecimal(cursor.x) + ", " + FormatDecimal(cursor.y));
}

// Positions are scaled to the screen as it is when the event plays: an
// output may have come, gone or changed its scale since the run began.
void RunScheduler::FollowTheScreen() {
    const ScreenSize screen = m_input.GetScreenSize();
    if (screen.width <= 0 || screen.height <= 0) return;
    m_program.screenWidth = screen.width;
    m_program.screenHeight = screen.height;
}

void RunScheduler::RunNextEvent(int n) {
    // firstEvent comes from FindFirstEnabled, so n stays within 1 to 99; a
    // bookmark from anywhere else restarts at firstEvent rather than index out.
    const auto isEventNumber = [](int k) { return k >= 1 && k <= kMaxEvents; };
    for (int examined = 0;;) {
        if (!isEventNumber(n)) n = isEventNumber(m_program.firstEvent) ? m_program.firstEvent : 1;
        bool executed = false;
        if (m_program.eventEnabled[n] == 1) {
            // The rounds are done: the run ends where the next would begin,
            // after the last event's wait, as if Stop had been pressed.
            const std::int32_t rounds = m_program.extensions.rounds;
            if (rounds > 0 && m_roundsDone >= rounds) {
                StopRun();
                return;
            }
            m_view.ShowStatus(kExecutingStatusPrefix + FormatDecimal(n));
            m_view.ShowEvent(n);
            // Showing an event caps its wait, whichever view showed it.
            m_program.CapEventWait(n);
            FollowTheScreen();
            m_performing = n;
            m_pausedInBurst = false;
            PerformAction(m_program, n, m_input, m_view, m_variation);
            m_performing = 0;
            if (std::exchange(m_pausedInBurst, false)) {
                // Cut short: the same event again at the resume, counted once.
                m_program.nextEvent = static_cast<std::int16_t>(n);
                if (m_paused) m_view.ArmTimer(kIdleTickMs);
                return;
            }
            executed = true;
            m_lastPlayed = n;
            m_lastEndedRound = n == kMaxEvents;
        }
        if (n == kMaxEvents) ++m_roundsDone;
        n = (n == kMaxEvents) ? m_program.firstEvent : n + 1;
        m_program.nextEvent = static_cast<std::int16_t>(n);
        if (++examined > kMaxSlotsPerTick) {
            StopRun();
            return;
        }
        if (executed) return;
    }
}

}  // namespace klikomat
