#pragma once

#include <string>
#include <vector>

#include "tests/support/test_desktop.h"

namespace klikomat::testing {

// Xvfb of the given size, for TestDesktop. The server picks a free display
// number itself and prints it once it accepts connections (-displayfd), so
// tests running in parallel never clash.
inline DesktopDescription XvfbDescription(int width, int height, const std::vector<std::string>& options = {}) {
    DesktopDescription xvfb;
    xvfb.name = "Xvfb";
    xvfb.command = {"Xvfb", "-displayfd", "1", "-screen", "0",
                    std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
    xvfb.command.insert(xvfb.command.end(), options.begin(), options.end());
    xvfb.packages = "the xvfb package";
    xvfb.output = ChildStream::Pipe;
    xvfb.ready = {FirstLinePrinted("it names its display")};
    return xvfb;
}

// A private Xvfb server of the given size (XvfbDescription), stopped when
// the object goes, and with the test process if that dies first.
class XvfbServer {
public:
    explicit XvfbServer(int width, int height, const std::vector<std::string>& options = {}) : m_desktop("xvfb") {
        m_desktop.Start(XvfbDescription(width, height, options));
        m_display = ":" + *m_desktop.FirstLine();
    }

    // The value for DISPLAY, such as ":3".
    const std::string& display() const { return m_display; }

    // Ends the server now, as a crash or the end of a session would.
    void Stop() { m_desktop.Stop(); }

private:
    TestDesktop m_desktop;
    std::string m_display;
};

}  // namespace klikomat::testing
