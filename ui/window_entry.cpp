#include <cstdlib>
#include <iostream>

#include <wx/init.h>

#include "platform/desktop_backend.h"
#include "platform/desktop_input.h"
#include "platform/pointer_sightings.h"
#include "ui/automation_app.h"
#include "ui/entry_points.h"
#include "ui/headless_commands.h"

namespace klikomat {

int RunWindow(int argc, char** argv, const CommandLine& line) {
    // Decided before any window opens: a desktop Klikomat cannot click on
    // gets one sentence and status 1, not a window that does nothing.
    const std::optional<DesktopBackend> backend = ChooseBackend(line, std::cerr);
    if (!backend) return kExitFailure;
    // XTest and the pointer grab reach X11 clients only: with the x11 backend
    // the window is one too, under Xwayland if need be. The Wayland backends
    // teach through surfaces of their own, beside a native window. The
    // accessibility bus only slows the start and warns under a bare server.
    setenv("GDK_BACKEND", *backend == DesktopBackend::X11 ? "x11" : "wayland", 1);
    setenv("NO_AT_BRIDGE", "1", 0);

    auto sightings = *backend == DesktopBackend::X11 ? nullptr : std::make_unique<PointerSightings>();
    WindowInput input;
    try {
        input = OpenWindowInput(*backend, sightings.get());
    } catch (const DesktopUnavailable& error) {
        std::cerr << error.what() << '\n';
        return kExitFailure;
    }
    wxApp::SetInstance(new CAutomationApp(std::move(input), line.file, *backend, std::move(sightings), line.stopKey));
    return wxEntry(argc, argv);
}

}  // namespace klikomat
