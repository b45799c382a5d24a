#pragma once

#include <memory>
#include <stdexcept>

#include "playback/mouse_input.h"

namespace klikomat {

// The desktop cannot take synthetic input; what() is the message for the user.
class DesktopUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PointerSightings;

// The real desktop's pointer, buttons, screen size and a blocking sleep, through
// the backend the session calls for (see desktop_backend.h). Throws
// DesktopUnavailable when there is no display or it cannot take input.
std::unique_ptr<MouseInput> OpenDesktopInput();

// One backend each. The X11 one works through XTest on the X display; the
// wlroots one through a virtual pointer on the Wayland display, reporting
// where it puts the pointer to sightings when given.
std::unique_ptr<MouseInput> OpenX11DesktopInput();
std::unique_ptr<MouseInput> OpenWlrootsDesktopInput(PointerSightings* sightings = nullptr);

}  // namespace klikomat
