#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "playback/mouse_input.h"

namespace klikomat {

// Where the pointer was last seen, on a desktop that tells a program about the
// pointer only while it is over that program's own surfaces. The parts that
// see it (the input that puts it somewhere, the teaching surfaces) report here;
// the position box reads it. Single-threaded.
class PointerSightings {
public:
    // The pointer is at this layout point now (it was put there, or it moved
    // over one of our surfaces whose place is known).
    void Saw(ScreenPoint point) {
        const bool changed = !m_position || m_position->x != point.x || m_position->y != point.y;
        m_position = point;
        if (changed && m_onChange) m_onChange();
    }
    // It went where it cannot be followed: whatever was known is stale now.
    void Lost() {
        if (!m_position) return;
        m_position.reset();
        if (m_onChange) m_onChange();
    }
    std::optional<ScreenPoint> Position() const { return m_position; }
    // The one listener, called after each change.
    void OnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    std::optional<ScreenPoint> m_position;
    std::function<void()> m_onChange;
};

}  // namespace klikomat
