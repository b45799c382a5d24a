#pragma once

#include <functional>

namespace klikomat {

// Takes Ctrl-C (SIGINT), SIGTERM and SIGHUP as a request to close the window
// instead of ending the process on the spot. The request runs on the toolkit's
// loop between two events, so a click's burst (press, pause, release) always
// completes first and never leaves a button held. Once for the process, after
// the toolkit has started.
void HandleCloseSignals(std::function<void()> request);

}  // namespace klikomat
