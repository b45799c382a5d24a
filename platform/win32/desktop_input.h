#pragma once

#include <memory>

#include "platform/input/desktop_input.h"

namespace klikomat {

// SendInput on the session's desktop, which never goes away under a process;
// it watches no connection.
std::unique_ptr<DesktopInput> OpenWin32DesktopInput();

}  // namespace klikomat
