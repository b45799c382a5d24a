#include <cstdlib>

#include "platform/toolkit_environment.h"

namespace klikomat {

void PrepareToolkitEnvironment(DesktopBackend backend) {
    // XTest and the pointer grab reach X11 clients only: with the x11 backend
    // the window is one too, under Xwayland if need be. The Wayland backends
    // teach through surfaces of their own, beside a native window. The
    // accessibility bus only slows the start and warns under a bare server.
    setenv("GDK_BACKEND", backend == DesktopBackend::X11 ? "x11" : "wayland", 1);
    setenv("NO_AT_BRIDGE", "1", 0);
}

}  // namespace klikomat
