#include "platform/input/stoppable_input.h"

#include <chrono>

#include "playback/mouse_action.h"

namespace klikomat {

void StoppableInput::mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                                 std::uintptr_t extraInfo) {
    // A display that has gone away holds no button and takes no more requests.
    if (m_signals.ConnectionLost()) return;
    if (m_stopping) {
        // Only the releases of what is held get through.
        flags = m_held.ReleasesOnly(flags);
        if (flags == 0) return;
    }
    if ((flags & kMouseMoveAbsolute) == kMouseMoveAbsolute) {
        const ScreenSize screen = m_desktop.GetScreenSize();
        m_cursor = {AbsoluteToPixel(dx, screen.width), AbsoluteToPixel(dy, screen.height)};
    }
    m_held.Note(flags);
    m_desktop.mouse_event(flags, dx, dy, data, extraInfo);
}

void StoppableInput::Sleep(std::uint32_t milliseconds) {
    if (m_stopping) return;
    if (!m_signals.WaitFor(std::chrono::milliseconds(milliseconds))) m_stopping = true;
}

void StoppableInput::ReleaseHeldButtons() {
    if (m_signals.ConnectionLost()) return;
    const std::uint32_t up = m_held.TakeReleases();
    if (up == 0) return;
    // Without the move flag the position is ignored: buttons act at the pointer.
    m_desktop.mouse_event(up, 0, 0, 0, 0);
}

}  // namespace klikomat
