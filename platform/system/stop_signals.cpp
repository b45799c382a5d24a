#include "platform/system/stop_signals.h"

#include <utility>

// What every system's stop signals share: the descriptors the waits watch
// besides the signals. On Windows a descriptor is the value of a handle, and
// the desktop, which never goes away, gives no connection to watch.

namespace klikomat {

void StopSignals::WatchDescriptor(int descriptor, std::function<bool()> isStop) {
    m_watches.push_back({descriptor, std::move(isStop)});
    // What has already been read from it (with the answer to an earlier
    // request, or a press taken before the watch began) would not make it
    // readable again.
    if (m_watches.back().isStop()) m_stopAsked = true;
}

void StopSignals::WatchConnection(int descriptor, std::function<bool()> stillThere) {
    m_connection = descriptor;
    m_stillThere = std::move(stillThere);
}

}  // namespace klikomat
