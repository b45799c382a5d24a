#pragma once

#include "platform/desktop_backend.h"

namespace klikomat {

// Sets what the window toolkit reads from the environment when it starts, so
// that the window uses the desktop services of the chosen backend. Call
// before the toolkit starts.
void PrepareToolkitEnvironment(DesktopBackend backend);

}  // namespace klikomat
