#pragma once

#include <string>

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

#include "model/event_program.h"
#include "platform/system/descriptor_watch.h"
#include "platform/keys/key_press_hook.h"
#include "platform/keys/run_keys.h"
#include "platform/system/stop_requests.h"
#include "platform/system/user_settings.h"
#include "platform/window/window_desktop.h"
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
    // desktop: the teaching and pointer tracking that go with input's backend.
    // stopKeyName: the key that stops a run from any program (IsStopKeyName),
    // in place of the one the user chose in Options > Keys...; empty: that one.
    CAutomationDlg(EventProgram& program, MouseInput& input, const WindowDesktop& desktop = {},
                   const std::string& stopKeyName = {});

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
    void TeachDragEnd(int n);
    void BeginTeaching();
    void OnPositionTaught(std::optional<ScreenPoint> position);
    void GiveUpTeaching();
    void OnTeachingGivenUp();
    void BackToEventSettings();
    void OnStart();
    void BeginRun();
    void OnStop();
    void OnTimer();
    void OnRunTimeUp();
    void OnAboutButton();
    void OnCharHook(wxKeyEvent& event);
    void FollowRunWithRunKeys();
    void OnRunKeyInput();
    void OnRunKeyNews(const RunKeyNews& news);
    void OpenRunKeys();
    void OnKeys();

    void OnLoadConfig();
    void OnSaveConfig();
    void OnExit();
    void OnAlwaysOnTop(wxCommandEvent& event);
    void OnEventSettings();
    void OpenEventSettings(int n);
    void OnRepeat();
    void OnHelpContents();
    void OnAbout();

    void OnStopRequest();
    RunAnswer OnRunVerb(RunVerb verb);
    void StartAfterAnswer();
    std::string KeysToStartText() const;
    void ShowArmedKeys();
    bool PauseRun();
    bool ResumeRun();
    void ApplyAlwaysOnTop();
    void ShowEnabledFlag();
    bool LoadProgram(const std::string& path);
    void BindControls();
    void BindMenuCommands();
    wxTextCtrl* Box(int id) const;

    EventProgram& m_program;
    MouseInput& m_input;
    WindowTicks m_ticks;
    // Ends a run that has a duration, at its time.
    wxTimer m_runEnd;
    RunScheduler m_scheduler;
    wxIcon m_hIcon;
    wxPanel* m_panel = nullptr;
    UpDownControl* m_spin = nullptr;
    std::unique_ptr<PositionTeacher> m_teacher;
    // The event whose drag's end is being taught; 0 while Set teaches a position.
    int m_dragEndOf = 0;
    PointerPermission* m_permission = nullptr;  // asked at the first Start where the desktop wants it
    // Tells an answer that comes after the window has gone to keep quiet.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    StopRequests m_stopRequests;
    std::unique_ptr<DescriptorWatch> m_stopWatch;
    std::string m_shownCursorPosition;
    int m_openMenus = 0;
    bool m_raiseAfterTick = false;
    DesktopBackend m_backend;
    std::string m_stopKeyOverride;
    UserRunKeys m_chosenKeys;
    std::unique_ptr<RunKeys> m_runKeys;
    std::vector<std::unique_ptr<DescriptorWatch>> m_runKeyWatches;  // once the first run has opened the keys
    KeyPressHook m_runKeysInMenus;
    // The hold key is down: a run it starts plays at once.
    bool m_holdKeyDown = false;
    // A key or a verb starts the run: its first event plays without waiting
    // for the next tick.
    bool m_startAtOnce = false;
    // Why the run in progress has no stop key; empty when it has one or
    // there is nothing to say.
    std::string m_runKeyProblem;
    // Why a start/stop or hold key cannot be held between runs ("Start/stop
    // key F9 is taken"); empty when both are held, or not chosen.
    std::string m_lifelongKeyProblem;
};

}  // namespace klikomat
