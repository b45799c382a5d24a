#include "platform/system/standard_streams.h"

namespace klikomat {

// Nothing to fill on Windows: the C runtime keeps descriptors 0 to 2 for the
// standard streams even when a stream has no handle, and files, sockets and
// the desktop's handles never take those numbers, so nothing opened later can
// receive what is printed. A stream started without a handle is taken from
// the console Klikomat was started from, where there is one (console.cpp).
std::string FillClosedStandardStreams() {
    return {};
}

}  // namespace klikomat
