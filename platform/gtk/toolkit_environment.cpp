#include "platform/window/toolkit_environment.h"

#include <cstdlib>

#include "platform/backend_table.h"

namespace klikomat {

void PrepareToolkitEnvironment(DesktopBackend backend) {
    // The toolkit speaks to the display the backend reaches (see the backend
    // table). The accessibility bus only slows the start and warns under a
    // bare server.
    const BackendRow* row = FindBackendRow(backend);
    if (row != nullptr && row->toolkitBackend != nullptr) setenv("GDK_BACKEND", row->toolkitBackend, 1);
    setenv("NO_AT_BRIDGE", "1", 0);
}

}  // namespace klikomat
