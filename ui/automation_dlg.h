#pragma once

#include <string>

#include <wx/frame.h>

#include "model/event_program.h"
#include "platform/pointer_grab.h"
#include "playback/run_scheduler.h"
#include "ui/window_ticks.h"

class wxPanel;
class wxTextCtrl;

namespace klikomat {

class UpDownControl;

// The main window: the one-event editor, teaching a position, Start and Stop,
// the menu commands, and the view through which the scheduler shows a run.
// A frame rather than a dialog, so that it can carry the menu bar; closing it
// ends the application.
class CAutomationDlg : public wxFrame, public RunView {
public:
    CAutomationDlg(EventProgram& program, MouseInput& input);

    // Loads a program file as File > Load Config does, for a file named on the
    // command line.
    void OpenProgramFile(const std::string& path);

    // Run view.
    void ShowCursorPosition(const std::string& text) override;
    void ShowStatus(const std::string& text) override;
    void ShowEvent(int n) override;
    void SetEditingEnabled(bool enabled) override;
    void ShowMessage(const std::string& text) override;
    void ArmTimer(std::uint32_t milliseconds) override;

private:
    void OnInitDialog();
    void InitEventEditor();
    void OnEventNumberChange();
    void OnEventXChange();
    void OnEventYChange();
    void OnEventWaitChange();
    void OnActionSelChange();
    void OnEnabledClicked();
    void OnSetPosition();
    void OnLButtonDown(wxMouseEvent& event);
    void OnStart();
    void OnStop();
    void OnTimer();
    void OnAboutButton();
    void OnCharHook(wxKeyEvent& event);

    void OnLoadConfig();
    void OnSaveConfig();
    void OnExit();
    void OnAlwaysOnTop(wxCommandEvent& event);
    void OnHelpContents();
    void OnAbout();

    void ApplyAlwaysOnTop();
    bool LoadProgram(const std::string& path);
    void BindControls();
    void BindMenuCommands();
    wxTextCtrl* Box(int id) const;

    EventProgram& m_program;
    MouseInput& m_input;
    WindowTicks m_ticks;
    RunScheduler m_scheduler;
    wxIcon m_hIcon;
    wxPanel* m_panel = nullptr;
    UpDownControl* m_spin = nullptr;
    PointerGrab m_grab;
    std::string m_shownCursorPosition;
};

}  // namespace klikomat
