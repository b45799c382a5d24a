#include "platform/window_desktop.h"

namespace klikomat {

// The window captures the pointer (SetCapture) to teach.
std::unique_ptr<PositionTeacher> OpenPositionTeacher(const WindowDesktop&, wxWindow* surface) {
    return OpenGrabPositionTeacher(surface);
}

// GetCursorPos, asked at every tick through the input, serves the position box.
std::unique_ptr<PointerTracker> OpenPointerTracker(const WindowDesktop&) {
    return nullptr;
}

}  // namespace klikomat
