#include <cstdlib>
#include <iostream>

#include <wx/init.h>

#include "platform/desktop_input.h"
#include "ui/automation_app.h"
#include "ui/entry_points.h"
#include "ui/headless_commands.h"

namespace klikomat {

int RunWindow(int argc, char** argv, const CommandLine& line) {
    // Input goes through X11 (XTest, the pointer grab): under Wayland the
    // window must be an X11 client too. The accessibility bus only slows the
    // start and warns under a bare X server.
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 0);

    std::unique_ptr<MouseInput> input;
    try {
        input = OpenDesktopInput();
    } catch (const DesktopUnavailable& error) {
        std::cerr << error.what() << '\n';
        return kExitFailure;
    }
    wxApp::SetInstance(new CAutomationApp(std::move(input), line.file, line.stopKey));
    return wxEntry(argc, argv);
}

}  // namespace klikomat
