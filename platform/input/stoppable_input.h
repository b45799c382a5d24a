#pragma once

#include <cstdint>

#include "platform/input/held_buttons.h"
#include "platform/system/stop_signals.h"
#include "playback/mouse_input.h"

namespace klikomat {

// The desktop as the player drives it. A stop request (or a pause, which
// interrupts the waits) ends a burst's pause at
// once; from then on the burst presses nothing and only lets go of what it
// holds, so a run stopped halfway through a click never leaves a button down.
// Once the display has gone away nothing more is sent to it. The player shows
// no cursor position, so the position every tick reads is where the player
// last put the pointer: no round trip to the server ahead of each click. An
// event at the pointer asks the desktop.
class StoppableInput final : public MouseInput {
public:
    StoppableInput(MouseInput& desktop, StopSignals& signals)
        : m_desktop(desktop), m_signals(signals), m_cursor(desktop.GetCursorPos()) {}

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t extraInfo) override;
    void Sleep(std::uint32_t milliseconds) override;
    ScreenPoint GetCursorPos() override { return m_cursor; }
    ScreenPoint PointerNow() override { return m_cursor = m_desktop.PointerNow(); }
    ScreenSize GetScreenSize() override { return m_desktop.GetScreenSize(); }

    // Releases every button a burst has pressed and not yet released.
    void ReleaseHeldButtons();
    bool Stopping() const { return m_stopping; }
    // After an interrupt of the waits (a pause) cut a burst short: lets go
    // of what it held, and the next burst plays whole.
    void EndCutBurst() {
        ReleaseHeldButtons();
        m_stopping = false;
    }

private:
    MouseInput& m_desktop;
    StopSignals& m_signals;
    ScreenPoint m_cursor;
    HeldButtons m_held;
    bool m_stopping = false;
};

}  // namespace klikomat
