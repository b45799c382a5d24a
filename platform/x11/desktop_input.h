#pragma once

#include <memory>

#include "platform/input/desktop_input.h"

namespace klikomat {

// XTest on the X display named by DISPLAY. Throws DesktopUnavailable. A call
// that finds the display gone prints kDisplayLostMessage and ends the process
// with status 1, unless a toolkit has since set its own handling.
std::unique_ptr<DesktopInput> OpenX11DesktopInput();
// Throws as OpenX11DesktopInput would, without touching the pointer.
void CheckX11DesktopInput();

}  // namespace klikomat
