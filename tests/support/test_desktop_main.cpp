// test_desktop xvfb WIDTHxHEIGHT [--openbox] -- COMMAND [ARGUMENTS...]
//
// Runs COMMAND on a private Xvfb of that size (with openbox when asked),
// DISPLAY set, through the tests' one launcher (test_desktop.h): for the
// tests written as scripts and for the Windows tests' emulator. Exits with
// COMMAND's status once the desktop is torn down, or with 1 and the
// desktop's logs when it does not start. SIGTERM, SIGINT and SIGHUP go on to
// COMMAND, which is waited for.
#include <signal.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_desktop.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

namespace {

using klikomat::testing::ChildOptions;
using klikomat::testing::ChildProcess;
using klikomat::testing::ChildStream;
using klikomat::testing::OpenboxDescription;
using klikomat::testing::TestDesktop;
using klikomat::testing::XvfbDescription;

volatile sig_atomic_t g_signal = 0;

void Note(int signal) { g_signal = signal; }

int Usage() {
    std::cerr << "usage: test_desktop xvfb WIDTHxHEIGHT [--openbox] -- COMMAND [ARGUMENTS...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 4 || arguments[0] != "xvfb") return Usage();
    int width = 0;
    int height = 0;
    char rest = 0;
    if (std::sscanf(arguments[1].c_str(), "%dx%d%c", &width, &height, &rest) != 2 || width <= 0 || height <= 0) {
        return Usage();
    }
    std::size_t next = 2;
    const bool openbox = arguments[next] == "--openbox";
    if (openbox) ++next;
    if (next >= arguments.size() || arguments[next] != "--") return Usage();
    const std::vector<std::string> command(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1, arguments.end());
    if (command.empty()) return Usage();

    struct sigaction noting {};
    noting.sa_handler = Note;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &noting, nullptr);

    try {
        TestDesktop xvfb("xvfb");
        xvfb.Start(XvfbDescription(width, height));
        const std::string display = ":" + *xvfb.FirstLine();
        std::optional<TestDesktop> windowManager;
        if (openbox) {
            windowManager.emplace("openbox");
            windowManager->Start(OpenboxDescription(display));
        }
        ChildOptions inherited;
        inherited.output = ChildStream::Inherit;
        inherited.error = ChildStream::Inherit;
        inherited.dieWithParent = true;
        ChildProcess program(command, {{"DISPLAY", display}}, inherited);
        for (;;) {
            if (const std::optional<int> status = program.WaitForExit(std::chrono::milliseconds(100))) return *status;
            if (const int signal = g_signal) {
                g_signal = 0;
                program.Signal(signal);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "test_desktop: " << e.what() << "\n";
        return 1;
    }
}
