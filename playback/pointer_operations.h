#pragma once

#include <cstdint>

#include "playback/mouse_input.h"

namespace klikomat {

enum class MouseButton { Left, Right, Middle };

// What a desktop backend does with the pointer. A mouse_event call is decoded
// into these, so a backend implements each operation once and never reads flags.
class PointerDevice {
public:
    virtual ~PointerDevice() = default;

    // The extent absolute positions span; read only for an absolute move.
    virtual ScreenSize PointerExtent() = 0;
    // pixel is exact but not limited to the screen: how a position off the
    // screen is treated is the backend's to keep. screen is the extent it was
    // computed against.
    virtual void MoveTo(ScreenPoint pixel, ScreenSize screen) = 0;
    virtual void MoveBy(std::int32_t dx, std::int32_t dy) = 0;
    // At the pointer, wherever it is.
    virtual void Press(MouseButton button) = 0;
    virtual void Release(MouseButton button) = 0;
    // Turns the wheel at the pointer by whole notches: down is positive for
    // vertical, right for horizontal.
    virtual void Scroll(std::int32_t verticalNotches, std::int32_t horizontalNotches) = 0;
};

// Decodes one mouse_event call into device operations: an absolute move (both
// kMouseMove and kMouseAbsolute) or a relative one (kMouseMove alone) first,
// then the button flags in the order of their bits, then the wheels, whose
// turn data gives (whole notches of kWheelDelta; a rest is dropped).
void DecodeMouseEvent(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                      PointerDevice& device);

}  // namespace klikomat
