#pragma once

// Starts the tests' native Wayland click recorder (XDG_CLICK_RECORDER, which
// the including target defines) on a test desktop.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/mutter_desktop.h"

namespace klikomat::testing {

// A full-screen native Wayland window on the test desktop, printing what
// reaches it; limit ends it after that many presses and releases.
inline std::unique_ptr<ChildProcess> StartXdgClickRecorder(const MutterDesktop& desktop, int limit = -1) {
    std::vector<std::string> arguments = {XDG_CLICK_RECORDER};
    if (limit >= 0) arguments.insert(arguments.end(), {"--events", std::to_string(limit)});
    auto recorder = std::make_unique<ChildProcess>(arguments, desktop.Environment());
    if (!recorder->WaitForOutput("activated\n", std::chrono::seconds(10))) {
        throw std::runtime_error("the recorder did not start");
    }
    return recorder;
}

}  // namespace klikomat::testing
