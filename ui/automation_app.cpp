#include "ui/automation_app.h"

#include <wx/dialog.h>

#include "model/event_program.h"
#include "platform/system/close_signals.h"
#include "platform/window/entry_style.h"
#include "platform/system/lost_display.h"
#include "ui/automation_dlg.h"

namespace klikomat {

void OpenBoxes::CloseAllThen(std::function<void()> then) {
    if (m_open.empty()) {
        then();
        return;
    }
    m_then = std::move(then);
    CloseNewest();
}

// One box at a time: only the innermost modal loop can be ended; the next
// one goes once that box's loop has returned.
void OpenBoxes::CloseNewest() {
    m_open.back()->EndModal(wxID_CANCEL);
}

int OpenBoxes::Enter(wxDialog* box) {
    m_open.push_back(box);
    return wxID_NONE;
}

void OpenBoxes::Exit(wxDialog* box) {
    std::erase(m_open, box);
    if (!m_then) return;
    wxTheApp->CallAfter([this] {
        if (!m_then) return;
        if (!m_open.empty()) {
            CloseNewest();
        } else {
            std::exchange(m_then, {})();
        }
    });
}

CAutomationApp::CAutomationApp(WindowInput input, std::string programFile, DesktopBackend backend,
                               std::unique_ptr<PointerSightings> sightings, std::string stopKeyName)
    : m_sightings(std::move(sightings)),
      m_input(std::move(input)),
      m_backend(backend),
      m_programFile(std::move(programFile)),
      m_stopKeyName(std::move(stopKeyName)) {}

// No base OnInit: the command line was parsed before the toolkit started.
bool CAutomationApp::OnInit() {
    // Nothing here uses idle or update-UI events; sparing them keeps the 30 ms
    // ticks cheap.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    ExitWhenTheDisplayIsLost();
    UseCompactTextBoxes();
    auto* window = new CAutomationDlg(
        TheEventProgram(), *m_input.input,
        WindowDesktop{m_backend, m_sightings.get(), m_input.permission.get(), m_input.pointer.get()}, m_stopKeyName);
    m_window = window;
    SetTopWindow(window);
    window->Show();
    HandleCloseSignals([this] { CloseOnSignal(); });
    if (!m_programFile.empty()) {
        // After the window is up, so that a message box has its owner on screen.
        CallAfter([window, file = m_programFile] { window->OpenProgramFile(file); });
    }
    return true;
}

void CAutomationApp::CloseOnSignal() {
    m_boxes.CloseAllThen([this] {
        if (!m_window) return;
        m_window->Close();
        // The window is deleted, and the application ends, when the loop next
        // goes idle; a signal wakes nothing else, and in a run's long wait no
        // other event comes.
        wxWakeUpIdle();
    });
}

}  // namespace klikomat
