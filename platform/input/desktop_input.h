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

// What Klikomat says, on the error stream, when the display goes away under it.
constexpr char kDisplayLostMessage[] = "Klikomat: lost the display";

// The real desktop's pointer, buttons, screen size and a blocking sleep, and the
// connection they go through.
class DesktopInput : public MouseInput {
public:
    // A descriptor that turns readable when the display sends something or goes
    // away, for a wait to watch alongside its own.
    virtual int ConnectionDescriptor() const = 0;
    // Takes in whatever the display has sent; false once it has gone away.
    virtual bool DisplayStillThere() = 0;
};

class PointerSightings;

// Through the backend the session calls for (see desktop_backend.h). Throws
// DesktopUnavailable when there is no display or it cannot take input.
std::unique_ptr<DesktopInput> OpenDesktopInput();

// One backend each. The X11 one works through XTest on the X display; the
// wlroots one through a virtual pointer on the Wayland display, reporting
// where it puts the pointer to sightings when given.
// On X11, a call that finds the display gone prints kDisplayLostMessage and
// ends the process with status 1, unless a toolkit has since set its own handling.
std::unique_ptr<DesktopInput> OpenX11DesktopInput();
// Throws as OpenX11DesktopInput would, without touching the pointer.
void CheckX11DesktopInput();
std::unique_ptr<DesktopInput> OpenWlrootsDesktopInput(PointerSightings* sightings = nullptr);
// Windows: SendInput on the session's desktop, which never goes away under
// a process; it watches no connection.
std::unique_ptr<DesktopInput> OpenWin32DesktopInput();

}  // namespace klikomat
