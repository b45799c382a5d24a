#pragma once

#include <memory>
#include <string>

#include <wx/app.h>

#include "platform/desktop_backend.h"
#include "platform/pointer_permission.h"
#include "platform/pointer_sightings.h"
#include "platform/pointer_tracker.h"
#include "platform/window_desktop.h"
#include "playback/mouse_input.h"

namespace klikomat {

// The application object: shows the main window and ends when it closes.
class CAutomationApp : public wxApp {
public:
    // sightings: where input and the window's parts last saw the pointer, on
    // the backends that need it (nullptr elsewhere).
    CAutomationApp(WindowInput input, std::string programFile, DesktopBackend backend,
                   std::unique_ptr<PointerSightings> sightings);

    bool OnInit() override;  // the framework's InitInstance

private:
    std::unique_ptr<PointerSightings> m_sightings;  // outlives the input that reports to it
    WindowInput m_input;
    DesktopBackend m_backend;
    std::string m_programFile;
};

}  // namespace klikomat
