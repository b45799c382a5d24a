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

// Through the backend the session calls for (see desktop_backend.h). Throws
// DesktopUnavailable when there is no display or it cannot take input. Each
// backend's own opener is declared in its folder.
std::unique_ptr<DesktopInput> OpenDesktopInput();

}  // namespace klikomat
