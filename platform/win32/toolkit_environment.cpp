#include "platform/window/toolkit_environment.h"

namespace klikomat {

// The toolkit is the system's own window manager: nothing to choose.
void PrepareToolkitEnvironment(DesktopBackend) {}

}  // namespace klikomat
