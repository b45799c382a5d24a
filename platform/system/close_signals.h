#pragma once

#include <functional>

namespace klikomat {

// Takes Ctrl-C (SIGINT), SIGTERM and SIGHUP as a request to close the window
// instead of ending the process on the spot. The request runs on the toolkit's
// loop between two events; a click's burst held then lets go of its buttons
// as the window closes, so none is left held. Once for the process, after the
// toolkit has started.
void HandleCloseSignals(std::function<void()> request);

}  // namespace klikomat
