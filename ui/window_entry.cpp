#include <iostream>

#include <wx/init.h>

#include "platform/desktop_input.h"
#include "platform/toolkit_environment.h"
#include "ui/automation_app.h"
#include "ui/entry_points.h"
#include "ui/headless_commands.h"

namespace klikomat {

int RunWindow(int argc, char** argv, const CommandLine& line) {
    PrepareToolkitEnvironment();

    std::unique_ptr<MouseInput> input;
    try {
        input = OpenDesktopInput();
    } catch (const DesktopUnavailable& error) {
        std::cerr << error.what() << '\n';
        return kExitFailure;
    }
    wxApp::SetInstance(new CAutomationApp(std::move(input), line.file));
    return wxEntry(argc, argv);
}

}  // namespace klikomat
