#include "platform/stop_requests.h"

namespace klikomat {

// Klikomat --stop has no channel on Windows yet: a process listens to
// nothing, and a request finds no Klikomat. Ctrl-C in the player's console,
// the window's Stop button and the stop key stop a run there.

StopRequests::StopRequests() = default;

StopRequests::~StopRequests() = default;

void StopRequests::Answer(const std::function<bool()>&) {}

StopRequestsAsSignal::StopRequestsAsSignal() = default;

StopRequestsAsSignal::~StopRequestsAsSignal() = default;

StopOutcome SendStopRequest() {
    return StopOutcome::NoKlikomat;
}

}  // namespace klikomat
