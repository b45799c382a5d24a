#pragma once

#include <memory>
#include <string>

#include <wx/app.h>

#include "playback/mouse_input.h"

namespace klikomat {

// The application object: shows the main window and ends when it closes.
class CAutomationApp : public wxApp {
public:
    CAutomationApp(std::unique_ptr<MouseInput> input, std::string programFile, std::string stopKeyName);

    bool OnInit() override;  // the framework's InitInstance

private:
    std::unique_ptr<MouseInput> m_input;
    std::string m_programFile;
    std::string m_stopKeyName;
};

}  // namespace klikomat
