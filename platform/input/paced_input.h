#pragma once

#include <chrono>

#include "platform/system/monotonic_timer.h"
#include "platform/input/pointer_tracker.h"
#include "playback/mouse_input.h"

namespace klikomat {

// The desktop as a tick's burst drives it. Each pause moves the tick's clock on
// by exactly the time asked, however long it really took, so the period the
// burst arms counts from when the tick was due. The cursor position comes from
// the pointer tracker where there is one that knows it.
class PacedInput final : public MouseInput {
public:
    PacedInput(MouseInput& desktop, MonotonicTimer& timer, PointerTracker* tracker = nullptr)
        : m_desktop(desktop), m_timer(timer), m_tracker(tracker) {}

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t extraInfo) override {
        m_desktop.mouse_event(flags, dx, dy, data, extraInfo);
    }
    void Sleep(std::uint32_t milliseconds) override {
        m_timer.Paused(std::chrono::milliseconds(milliseconds));
        m_desktop.Sleep(milliseconds);
    }
    ScreenPoint GetCursorPos() override {
        m_positionKnown = true;
        if (m_tracker != nullptr) {
            if (const auto position = m_tracker->Position()) return *position;
            m_positionKnown = false;
        }
        return m_desktop.GetCursorPos();
    }
    // The tracker knows where the pointer was last seen; the desktop where it is.
    ScreenPoint PointerNow() override { return m_desktop.PointerNow(); }
    // Whether the last GetCursorPos came from a tracker that knew the
    // position, or from the desktop where there is no tracker; false when a
    // tracker did not know and the desktop's last placed position stood in.
    bool PositionKnown() const { return m_positionKnown; }
    ScreenSize GetScreenSize() override { return m_desktop.GetScreenSize(); }

private:
    MouseInput& m_desktop;
    MonotonicTimer& m_timer;
    PointerTracker* m_tracker;
    bool m_positionKnown = true;
};

}  // namespace klikomat
