#include "platform/window/window_desktop.h"
#include "platform/x11/pointer_tracker.h"

namespace klikomat {

// The window grabs the pointer to teach; XInput 2 raw motion wakes the
// position box.
extern const WindowRow kX11WindowRow = {
    .backend = DesktopBackend::X11,
    .openTeacher = nullptr,
    .covers = {},
    .openTracker = [](PointerSightings*) { return OpenX11PointerTracker(); },
    .readsSightings = false,
};

}  // namespace klikomat
