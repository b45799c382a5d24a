#include <cstdlib>

#include "platform/toolkit_environment.h"

namespace klikomat {

void PrepareToolkitEnvironment() {
    // Input goes through X11 (XTest, the pointer grab): under Wayland the
    // window must be an X11 client too. The accessibility bus only slows the
    // start and warns under a bare X server.
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 0);
}

}  // namespace klikomat
