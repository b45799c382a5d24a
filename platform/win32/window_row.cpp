#include "platform/win32/position_teacher.h"
#include "platform/window/window_desktop.h"

namespace klikomat {

// A cover over every monitor takes the teaching click, and GetCursorPos,
// asked at every tick through the input, serves the position box.
extern const WindowRow kWin32WindowRow = {
    .backend = DesktopBackend::Win32,
    .openTeacher = OpenWin32CoverPositionTeacher,
    .covers = {},
    .openTracker = nullptr,
    .readsSightings = false,
};

}  // namespace klikomat
