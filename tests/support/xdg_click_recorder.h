#pragma once

// Starts the tests' native Wayland click recorder (XDG_CLICK_RECORDER, which
// the including target defines) on a test desktop.
#include <chrono>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/private_desktop.h"

namespace klikomat::testing {

// A full-screen native Wayland window on the test desktop, printing what
// reaches it; limit ends it after that many presses and releases.
inline std::unique_ptr<ChildProcess> StartXdgClickRecorder(const PrivateDesktop& desktop, int limit = -1) {
    std::vector<std::string> arguments = {XDG_CLICK_RECORDER};
    if (limit >= 0) arguments.insert(arguments.end(), {"--events", std::to_string(limit)});
    auto recorder = std::make_unique<ChildProcess>(arguments, desktop.Environment());
    if (!recorder->WaitForOutput("activated\n", std::chrono::seconds(10))) {
        throw std::runtime_error("the recorder did not start");
    }
    return recorder;
}

// The recorder's press and release lines as "press 1 at X,Y", as
// ExpectedButtons writes them.
inline std::string RecordedButtons(const std::string& output) {
    std::string text;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, button, x, y;
        words >> kind >> button >> x >> y;
        if (kind == "press" || kind == "release") text += kind + " " + button + " at " + x + "," + y + "\n";
    }
    return text;
}

}  // namespace klikomat::testing
