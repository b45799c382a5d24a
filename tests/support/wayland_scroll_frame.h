#pragma once

// The wheel events of one wl_pointer frame, as the tests' Wayland recorders
// take them in and print them when the frame ends.
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>

namespace klikomat::testing {

class WaylandScrollFrame {
public:
    // A source alone turns nothing (mutter sends a frame of it before each
    // notch).
    void Source(std::uint32_t source) { m_source = source; }
    void Value(std::uint32_t axis, wl_fixed_t value) {
        if (axis > 1) return;
        m_value[axis] += wl_fixed_to_double(value);
        m_any = true;
    }
    // Seats up to version 7 count notches.
    void Discrete(std::uint32_t axis, std::int32_t steps) {
        if (axis > 1) return;
        m_steps[axis] += steps;
        m_any = true;
    }
    // Version 8 on: 120 to the notch.
    void Value120(std::uint32_t axis, std::int32_t value) {
        if (axis > 1) return;
        m_value120[axis] += value;
        m_any = true;
    }

    // At the frame's end, if it had steps or values:
    //   scroll STEPS_DOWN STEPS_RIGHT X Y SOURCE VALUE_DOWN VALUE_RIGHT
    // Wheel events that never see their frame are never printed.
    void End(long x, long y) {
        if (m_any) {
            std::printf("scroll %d %d %ld %ld %s %.2f %.2f\n", m_steps[0] + m_value120[0] / 120,
                        m_steps[1] + m_value120[1] / 120, x, y, SourceName(), m_value[0], m_value[1]);
            std::fflush(stdout);
        }
        *this = WaylandScrollFrame();
    }

private:
    const char* SourceName() const {
        switch (m_source) {
        case WL_POINTER_AXIS_SOURCE_WHEEL:
            return "wheel";
        case WL_POINTER_AXIS_SOURCE_FINGER:
            return "finger";
        case WL_POINTER_AXIS_SOURCE_CONTINUOUS:
            return "continuous";
        case WL_POINTER_AXIS_SOURCE_WHEEL_TILT:
            return "wheel-tilt";
        }
        return "none";
    }

    bool m_any = false;
    std::uint32_t m_source = ~0u;
    std::int32_t m_steps[2] = {0, 0};
    std::int32_t m_value120[2] = {0, 0};
    double m_value[2] = {0, 0};
};

}  // namespace klikomat::testing
