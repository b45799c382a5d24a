#pragma once

#include <cstdint>

namespace klikomat {

// Flags of a mouse_event call.
constexpr std::uint32_t kMouseMove = 0x0001;
constexpr std::uint32_t kMouseLeftDown = 0x0002;
constexpr std::uint32_t kMouseLeftUp = 0x0004;
constexpr std::uint32_t kMouseRightDown = 0x0008;
constexpr std::uint32_t kMouseRightUp = 0x0010;
constexpr std::uint32_t kMouseMiddleDown = 0x0020;
constexpr std::uint32_t kMouseMiddleUp = 0x0040;
// The wheel: data is the turn, kWheelDelta per notch; positive turns away
// from the user (up) or to the right.
constexpr std::uint32_t kMouseWheel = 0x0800;
constexpr std::uint32_t kMouseHWheel = 0x1000;
constexpr std::int32_t kWheelDelta = 120;
constexpr std::uint32_t kMouseAbsolute = 0x8000;
constexpr std::uint32_t kMouseMoveAbsolute = kMouseMove | kMouseAbsolute;

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The desktop as the scheduler and the bursts use it.
class MouseInput {
public:
    virtual ~MouseInput() = default;

    // With kMouseMoveAbsolute, dx and dy are positions from 0 to 65535 across
    // the screen; button flags press or release at the pointer without moving it.
    virtual void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy,
                             std::int32_t data, std::uintptr_t extraInfo) = 0;
    // Blocks the calling thread about this long.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // Pointer position in screen pixels.
    virtual ScreenPoint GetCursorPos() = 0;
    // Where the pointer is at this moment, for an event that acts there: asked
    // of the desktop even where GetCursorPos answers from what was last known.
    virtual ScreenPoint PointerNow() { return GetCursorPos(); }
    // Screen size in pixels.
    virtual ScreenSize GetScreenSize() = 0;
};

}  // namespace klikomat
