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

// The real desktop's pointer, buttons, screen size and a blocking sleep.
// Throws DesktopUnavailable when there is no display or it cannot take input.
std::unique_ptr<MouseInput> OpenDesktopInput();

}  // namespace klikomat
