#include <iostream>

#include <wx/init.h>

#include "cli/entry_points.h"
#include "cli/headless_commands.h"
#include "platform/desktop_backend.h"
#include "platform/input/desktop_input.h"
#include "platform/input/pointer_sightings.h"
#include "platform/window/toolkit_environment.h"
#include "platform/window/window_desktop.h"
#include "ui/automation_app.h"

namespace klikomat {

int RunWindow(int argc, char** argv, const CommandLine& line) {
    // Decided before any window opens: a desktop Klikomat cannot click on
    // gets one sentence and status 1, not a window that does nothing.
    const std::optional<DesktopBackend> backend = ChooseBackend(line, std::cerr);
    if (!backend) return kExitFailure;
    PrepareToolkitEnvironment(*backend);

    // Only the Wayland backends need to follow the pointer themselves.
    auto sightings = FollowsPointerItself(*backend) ? std::make_unique<PointerSightings>() : nullptr;
    WindowInput input;
    try {
        input = OpenWindowInput(*backend, sightings.get());
    } catch (const DesktopUnavailable& error) {
        std::cerr << error.what() << '\n';
        return kExitFailure;
    }
    wxApp::SetInstance(new CAutomationApp(std::move(input), line.file, *backend, std::move(sightings),
                                            line.stopKeyGiven ? line.stopKey : std::string()));
    return wxEntry(argc, argv);
}

}  // namespace klikomat
