#pragma once

#include <cstdint>

#include "playback/pointer_operations.h"

namespace klikomat {

// The numbers Linux desktops know the mouse buttons by, in one place for the
// X11, Wayland and portal backends (and the tests' recorders).

// The kernel's input event codes (BTN_LEFT ... in linux/input-event-codes.h),
// which Wayland's pointer events and the remote-desktop portal carry.
inline constexpr std::uint32_t kEvdevLeftButton = 0x110;    // BTN_LEFT
inline constexpr std::uint32_t kEvdevRightButton = 0x111;   // BTN_RIGHT
inline constexpr std::uint32_t kEvdevMiddleButton = 0x112;  // BTN_MIDDLE

// X's button numbers (Button1 ...). The wheel is buttons to X: a press and a
// release per notch.
inline constexpr unsigned kXLeftButton = 1;
inline constexpr unsigned kXMiddleButton = 2;
inline constexpr unsigned kXRightButton = 3;
inline constexpr unsigned kXWheelUp = 4;
inline constexpr unsigned kXWheelDown = 5;
inline constexpr unsigned kXWheelLeft = 6;
inline constexpr unsigned kXWheelRight = 7;

constexpr std::uint32_t EvdevButtonOf(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return kEvdevLeftButton;
    case MouseButton::Right:
        return kEvdevRightButton;
    case MouseButton::Middle:
        return kEvdevMiddleButton;
    }
    return kEvdevLeftButton;
}

constexpr unsigned XButtonOf(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return kXLeftButton;
    case MouseButton::Right:
        return kXRightButton;
    case MouseButton::Middle:
        return kXMiddleButton;
    }
    return kXLeftButton;
}

// The X button of a kernel button code, as X servers map them; 0 for any
// other code.
constexpr unsigned XButtonOfEvdev(std::uint32_t code) {
    return code == kEvdevLeftButton ? kXLeftButton
           : code == kEvdevRightButton ? kXRightButton
           : code == kEvdevMiddleButton ? kXMiddleButton
                                        : 0;
}

}  // namespace klikomat
