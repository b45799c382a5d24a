#include "ui/automation_app.h"

#include "model/event_program.h"
#include "platform/entry_style.h"
#include "ui/automation_dlg.h"

namespace klikomat {

CAutomationApp::CAutomationApp(WindowInput input, std::string programFile, DesktopBackend backend,
                               std::unique_ptr<PointerSightings> sightings)
    : m_sightings(std::move(sightings)),
      m_input(std::move(input)),
      m_backend(backend),
      m_programFile(std::move(programFile)) {}

// No base OnInit: the command line was parsed before the toolkit started.
bool CAutomationApp::OnInit() {
    // Nothing here uses idle or update-UI events; sparing them keeps the 30 ms
    // ticks cheap.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    UseCompactTextBoxes();
    auto* window =
        new CAutomationDlg(TheEventProgram(), *m_input.input,
                           WindowDesktop{m_backend, m_sightings.get(), m_input.permission.get(), m_input.pointer.get()});
    SetTopWindow(window);
    window->Show();
    if (!m_programFile.empty()) {
        // After the window is up, so that a message box has its owner on screen.
        CallAfter([window, file = m_programFile] { window->OpenProgramFile(file); });
    }
    return true;
}

}  // namespace klikomat
