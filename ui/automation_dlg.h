#pragma once

#include <string>

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

#include "model/event_program.h"
#include "platform/descriptor_watch.h"
#include "platform/stop_requests.h"
#include "platform/window_desktop.h"
#include "playback/run_scheduler.h"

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
    // desktop: the teaching and pointer tracking that go with input's backend.
    CAutomationDlg(EventProgram& program, MouseInput& input, const WindowDesktop& desktop = {});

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
    void OnPositionTaught(std::optional<ScreenPoint> position);
    void OnStart();
    void OnStop();
    void OnTimer(wxTimerEvent& event);
    void OnAboutButton();
    void OnCharHook(wxKeyEvent& event);

    void OnLoadConfig();
    void OnSaveConfig();
    void OnExit();
    void OnAlwaysOnTop(wxCommandEvent& event);
    void OnHelpContents();
    void OnAbout();

    void ShowTrackedPosition();
    void OnStopRequest();
    void ApplyAlwaysOnTop();
    bool LoadProgram(const std::string& path);
    void BindControls();
    void BindMenuCommands();
    wxTextCtrl* Box(int id) const;

    EventProgram& m_program;
    MouseInput& m_input;
    RunScheduler m_scheduler;
    wxTimer m_timer;
    wxIcon m_hIcon;
    wxPanel* m_panel = nullptr;
    UpDownControl* m_spin = nullptr;
    std::unique_ptr<PositionTeacher> m_teacher;
    std::unique_ptr<PointerTracker> m_tracker;  // nullptr: the input's cursor position serves
    PointerPermission* m_permission = nullptr;  // asked at the first Start where the desktop wants it
    // Tells an answer that comes after the window has gone to keep quiet.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    StopRequests m_stopRequests;
    std::unique_ptr<DescriptorWatch> m_stopWatch;
    std::string m_shownCursorPosition;
};

}  // namespace klikomat
