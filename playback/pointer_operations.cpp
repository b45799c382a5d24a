/*
 * Splits the flags of one mouse_event call into separate PointerDevice operations, moving first so
 * that presses and scrolls land at the new position.
 */
#include "playback/pointer_operations.h"

#include "playback/mouse_action.h"

namespace klikomat {

void DecodeMouseEvent(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                      PointerDevice& device) {
    // Both bits must be set: kMouseAbsolute alone moves nothing.
    if ((flags & kMouseMoveAbsolute) == kMouseMoveAbsolute) {
        const ScreenSize screen = device.PointerExtent();
        device.MoveTo({AbsoluteToPixel(dx, screen.width), AbsoluteToPixel(dy, screen.height)}, screen);
    } else if (flags & kMouseMove) {
        device.MoveBy(dx, dy);
    }
    if (flags & kMouseLeftDown) device.Press(MouseButton::Left);
    if (flags & kMouseLeftUp) device.Release(MouseButton::Left);
    if (flags & kMouseRightDown) device.Press(MouseButton::Right);
    if (flags & kMouseRightUp) device.Release(MouseButton::Right);
    if (flags & kMouseMiddleDown) device.Press(MouseButton::Middle);
    if (flags & kMouseMiddleUp) device.Release(MouseButton::Middle);
    // Division truncates toward zero, so a turn of 119 gives no notch and -250 gives -2.
    const std::int32_t notches = data / kWheelDelta;
    // A turn away from the user scrolls up.
    if ((flags & kMouseWheel) && notches != 0) device.Scroll(-notches, 0);
    // Not negated, unlike the vertical turn: positive means right on both sides.
    if ((flags & kMouseHWheel) && notches != 0) device.Scroll(0, notches);
}

}  // namespace klikomat
