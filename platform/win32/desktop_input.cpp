#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/win32/desktop_input.h"
#include "playback/mouse_action.h"

namespace klikomat {

namespace {

// The primary screen's pointer and buttons through SendInput, which takes the
// mouse_event flags and values: an absolute move spans the primary screen with
// 0 to 65535, button flags press or release where the burst moved.
// The core's absolute values are truncated from pixels, and the system
// truncates again when it turns them back, landing one pixel short for most
// pixels: each is sent as the value at the centre of the pixel the core
// meant.
class Win32DesktopInput final : public DesktopInput {
public:
    Win32DesktopInput() {
        // Pauses of 10 ms must not become a scheduler quantum of 15.6 ms.
        timeBeginPeriod(1);
    }
    ~Win32DesktopInput() override { timeEndPeriod(1); }

    Win32DesktopInput(const Win32DesktopInput&) = delete;
    Win32DesktopInput& operator=(const Win32DesktopInput&) = delete;

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t extraInfo) override {
        // A button call of a burst carries the position the burst moved to, so
        // the press lands there even where the system's pointer lags behind
        // the move (Wine, on a busy machine). Where it does not lag, the
        // pointer is already there and the move changes nothing.
        if ((flags & kMouseMoveAbsolute) == kMouseMoveAbsolute) {
            m_burstPosition = ScreenPoint{dx, dy};
        } else if ((flags & kMouseMove) == 0 && m_burstPosition && m_burstPosition->x == dx &&
                   m_burstPosition->y == dy) {
            flags |= kMouseMoveAbsolute;
        }
        const ScreenSize screen = GetScreenSize();
        if ((flags & kMouseMoveAbsolute) == kMouseMoveAbsolute && screen.width > 0 && screen.height > 0) {
            dx = CentreOfPixel(AbsoluteToPixel(dx, screen.width), screen.width);
            dy = CentreOfPixel(AbsoluteToPixel(dy, screen.height), screen.height);
        }
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = dx;
        input.mi.dy = dy;
        input.mi.mouseData = static_cast<DWORD>(data);
        input.mi.dwFlags = flags;
        input.mi.time = 0;
        input.mi.dwExtraInfo = extraInfo;
        SendInput(1, &input, sizeof input);
    }

    void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }

    ScreenPoint GetCursorPos() override {
        POINT point{};
        ::GetCursorPos(&point);
        return {point.x, point.y};
    }

    ScreenSize GetScreenSize() override { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

    // The desktop is the system's own, not a connection that can break.
    int ConnectionDescriptor() const override { return -1; }
    bool DisplayStillThere() override { return true; }

private:
    // The absolute value in the middle of the pixel's span of 65536 / extent
    // values: the system's truncation turns it back into that pixel with half
    // a span to spare either way.
    static std::int32_t CentreOfPixel(std::int32_t pixel, std::int32_t extent) {
        const std::int64_t centre = (static_cast<std::int64_t>(pixel) * 65536 * 2 + 65536) / (2 * extent);
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(centre, 0, 65535));
    }

    std::optional<ScreenPoint> m_burstPosition;  // of the last absolute move
};

}  // namespace

// A Windows session always has its input desktop; a service or a locked
// workstation merely lets SendInput drop the events, as it does for a real mouse.
std::unique_ptr<DesktopInput> OpenWin32DesktopInput() {
    return std::make_unique<Win32DesktopInput>();
}

}  // namespace klikomat
