#pragma once

#include <X11/Xlib.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace klikomat::testing {

// A private Xvfb server of the given size. The server picks a free display
// number itself and reports it once it accepts connections (-displayfd), so
// tests running in parallel never clash. Stopped when the object goes, and
// with the test process if that dies first.
class XvfbServer {
public:
    explicit XvfbServer(int width, int height, const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", "1", "-screen", "0",
                                              std::to_string(width) + "x" + std::to_string(height) + "x24",
                                              "-nolisten", "tcp"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ChildOptions launch;
        launch.input = ChildStream::Null;
        launch.error = ChildStream::Null;
        launch.dieWithParent = true;
        try {
            m_process.emplace(arguments, ChildProcess::Environment{}, launch);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(e.what()) + " (is the xvfb package installed?)");
        }
        // Xvfb writes the number and a newline when it is ready.
        if (!m_process->WaitForOutput("\n", std::chrono::seconds(30))) {
            Stop();
            throw std::runtime_error("Xvfb did not start");
        }
        m_display = ":" + m_process->out.substr(0, m_process->out.find('\n'));
    }

    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The value for DISPLAY, such as ":3".
    const std::string& display() const { return m_display; }

    // Ends the server now, as a crash or the end of a session would.
    void Stop() {
        if (m_process) m_process->Stop(SIGTERM);
    }

private:
    std::optional<ChildProcess> m_process;
    std::string m_display;
};

}  // namespace klikomat::testing
