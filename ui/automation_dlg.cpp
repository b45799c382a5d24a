#include "ui/automation_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <iostream>
#include <utility>

#include "model/configuration_file.h"
#include "model/decimal_text.h"
#include "model/extended_actions.h"
#include "platform/system/configuration_store.h"
#include "platform/system/program_modules.h"
#include "platform/window/dialog_fit.h"
#include "platform/window/entry_style.h"
#include "platform/window/help_launcher.h"
#include "platform/window/message_box.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_menu.h"
#include "platform/window/window_raise.h"
#include "res/dialog_templates.h"
#include "model/seconds_text.h"
#include "res/menu_template.h"
#include "res/resource_ids.h"
#include "platform/window/app_icon.h"
#include "ui/event_settings_dialog.h"
#include "ui/info_boxes.h"
#include "ui/keys_dialog.h"
#include "ui/repeat_dialog.h"
#include "ui/widgets/dialog_layout.h"
#include "ui/widgets/menu_bar.h"
#include "ui/widgets/text_box.h"
#include "ui/widgets/up_down_control.h"

namespace klikomat {

namespace {

constexpr char kFileFilter[] = "Klikomat Configuration files|*.klk|All Files|*";
constexpr char kInitialSaveName[] = "untitled.klk";
constexpr char kPausedByRequestText[] = "Paused: Klikomat --resume plays on";
constexpr char kPausedForHoldText[] = "Paused: hold ";
constexpr char kPausedForHoldEnd[] = " to play";
constexpr int kCheckCommands[] = {ID_OPTIONS_ALWAYS_ON_TOP};

// The controls that a run disables, in the order they are disabled.
constexpr int kEditingControls[] = {
    IDC_EVENT_NUMBER, IDC_CURRENT_POS, IDC_EVENT_X, IDC_EVENT_Y, IDC_EVENT_WAIT, IDC_EVENT_ACTION, IDC_SET_POSITION,
};
// The menu commands that edit the program, locked with those controls.
constexpr int kEditingCommands[] = {ID_OPTIONS_EVENT_SETTINGS, ID_OPTIONS_REPEAT, ID_OPTIONS_KEYS};

std::string TextOf(const wxTextCtrl* box) {
    return box->GetValue().ToStdString();
}

}  // namespace

CAutomationDlg::CAutomationDlg(EventProgram& program, MouseInput& input, const WindowDesktop& desktop,
                               const std::string& stopKeyName)
    : wxFrame(nullptr, IDD_MAIN, wxString::FromUTF8(MainDialogTemplate().caption), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
      m_program(program),
      m_input(input),
      m_ticks(program, input, OpenPointerTracker(desktop), [this] { OnTimer(); },
              [this] { m_scheduler.ShowCursorPosition(); }),
      m_scheduler(program, *this, m_ticks.Input()),
      m_hIcon(AppIcon32()),
      m_backend(desktop.backend),
      m_stopKeyOverride(stopKeyName),
      m_chosenKeys(LoadUserRunKeys()),
      // An open menu holds the keyboard: the run keys then come to it, not to the grab.
      m_runKeysInMenus([this](unsigned long symbol) {
          if (!m_runKeys) return;  // Options > Keys... is choosing them
          const std::optional<RunKey> key = m_runKeys->KeyOfSymbol(symbol);
          if (m_program.stopped == 0 && key == RunKey::Stop) OnStop();
          if (key == RunKey::Toggle) OnRunVerb(RunVerb::Toggle);
      }) {
    OpenRunKeys();
    SetMenuBar(CreateMenuBar(MainMenuTemplate(), kCheckCommands));
    m_runEnd.SetOwner(this, wxWindow::NewControlId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnRunTimeUp(); }, m_runEnd.GetId());
    m_panel = new wxPanel(this, wxID_ANY);
    CreateControls(m_panel, MainDialogTemplate(), m_hIcon);
    m_spin = static_cast<UpDownControl*>(m_panel->FindWindow(IDC_EVENT_SPIN));
    // The record's five actions at their codes, then the extended ones.
    auto* actions = static_cast<wxChoice*>(m_panel->FindWindow(IDC_EVENT_ACTION));
    for (int index = 0; index < kActionListLength; ++index) {
        actions->Append(wxString::FromUTF8(std::string(ActionListText(index))));
    }
    FitDropDownToTexts(actions);

    // Fixed size: equal minimum and maximum keep window managers from offering
    // to maximise or resize it.
    SetClientSize(DialogClientSize(m_panel, MainDialogTemplate()));
    SetSizeHints(GetSize(), GetSize());
    Centre(wxBOTH);

    m_teacher = OpenPositionTeacher(desktop, m_panel);
    m_permission = desktop.permission;
    if (m_stopRequests.Descriptor() >= 0) {
        m_stopWatch = std::make_unique<DescriptorWatch>(m_stopRequests.Descriptor(), [this] { OnStopRequest(); });
    } else if (!m_stopRequests.Problem().empty()) {
        // The window works on; Stop and the stop key still end a run.
        std::cerr << m_stopRequests.Problem() << std::endl;
    }

    BindControls();
    BindMenuCommands();
    OnInitDialog();
    ShowArmedKeys();
}

void CAutomationDlg::OnInitDialog() {
    AppendToWindowMenu(this, IDM_ABOUT_ITEM, kAboutItemText, [this] { OnAbout(); });
    SetIcons(AppIcons());
    InitEventEditor();
    m_panel->FindWindow(IDC_START)->SetFocus();
}

void CAutomationDlg::InitEventEditor() {
    m_program.ResetProgram();
    ShowStatus(kStoppedStatusText);
    m_spin->SetRange(1, kMaxEvents);
    m_spin->SetPos(1);
    ArmTimer(kIdleTickMs);
    const ScreenSize screen = m_input.GetScreenSize();
    m_program.screenWidth = screen.width;
    m_program.screenHeight = screen.height;
}

void CAutomationDlg::BindControls() {
    auto onText = [this](int id, void (CAutomationDlg::*handler)()) {
        m_panel->FindWindow(id)->Bind(wxEVT_TEXT, [this, handler](wxCommandEvent&) { (this->*handler)(); });
    };
    auto onClick = [this](int id, void (CAutomationDlg::*handler)()) {
        m_panel->FindWindow(id)->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); });
    };
    onText(IDC_EVENT_NUMBER, &CAutomationDlg::OnEventNumberChange);
    onText(IDC_EVENT_X, &CAutomationDlg::OnEventXChange);
    onText(IDC_EVENT_Y, &CAutomationDlg::OnEventYChange);
    onText(IDC_EVENT_WAIT, &CAutomationDlg::OnEventWaitChange);
    onClick(IDC_SET_POSITION, &CAutomationDlg::OnSetPosition);
    onClick(IDC_START, &CAutomationDlg::OnStart);
    onClick(IDC_STOP, &CAutomationDlg::OnStop);
    onClick(IDC_ABOUT_BUTTON, &CAutomationDlg::OnAboutButton);
    m_panel->FindWindow(IDC_EVENT_ACTION)->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnActionSelChange(); });
    m_panel->FindWindow(IDC_EVENT_ENABLED)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnEnabledClicked(); });

    Bind(wxEVT_CHAR_HOOK, &CAutomationDlg::OnCharHook, this);
    // wxMSW gives no char hook while a window has the mouse captured: Esc
    // then comes as a key of the control with the focus.
    for (wxWindow* control : m_panel->GetChildren()) {
        control->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers() && m_program.capturing == 1) {
                GiveUpTeaching();
            } else {
                event.Skip();
            }
        });
    }
    // The key hook sees Esc and Enter even while a menu of the menu bar is open.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        ++m_openMenus;
        event.Skip();
    });
    Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
        if (m_openMenus > 0) --m_openMenus;
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // Closing while a position is being taught, or in a burst's hold: let
        // go of the pointer and the buttons first.
        m_teacher->Cancel();
        m_ticks.StopBurst();
        event.Skip();
    });
}

void CAutomationDlg::BindMenuCommands() {
    auto onCommand = [this](int command, void (CAutomationDlg::*handler)()) {
        Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, WxIdOfCommand(command));
    };
    onCommand(ID_FILE_LOAD_CONFIG, &CAutomationDlg::OnLoadConfig);
    onCommand(ID_FILE_SAVE_CONFIG, &CAutomationDlg::OnSaveConfig);
    onCommand(ID_FILE_EXIT, &CAutomationDlg::OnExit);
    onCommand(ID_OPTIONS_EVENT_SETTINGS, &CAutomationDlg::OnEventSettings);
    onCommand(ID_OPTIONS_REPEAT, &CAutomationDlg::OnRepeat);
    onCommand(ID_OPTIONS_KEYS, &CAutomationDlg::OnKeys);
    onCommand(ID_HELP_CONTENTS, &CAutomationDlg::OnHelpContents);
    onCommand(ID_HELP_ABOUT, &CAutomationDlg::OnAbout);
    Bind(wxEVT_MENU, &CAutomationDlg::OnAlwaysOnTop, this, WxIdOfCommand(ID_OPTIONS_ALWAYS_ON_TOP));
}

wxTextCtrl* CAutomationDlg::Box(int id) const {
    return static_cast<wxTextCtrl*>(m_panel->FindWindow(id));
}

void CAutomationDlg::OnEventNumberChange() {
    // A number above the range goes back to event 1; rewriting the box runs
    // this handler again, nested, before the rest of this one.
    if (ParseDecimal(TextOf(Box(IDC_EVENT_NUMBER))) > kMaxEvents) m_spin->SetPos(1);
    // Text that is not a number in range leaves the previous event selected.
    m_program.SelectEvent(Low16(m_spin->GetPos()));

    const int n = m_program.currentEvent;
    WriteTextRaisingChange(Box(IDC_EVENT_X), FormatDecimal(m_program.eventX[n]));
    WriteTextRaisingChange(Box(IDC_EVENT_Y), FormatDecimal(m_program.eventY[n]));
    const std::int32_t waitMs = m_program.extensions.events[n].waitMs;
    WriteTextRaisingChange(Box(IDC_EVENT_WAIT),
                           waitMs != 0 ? FormatSeconds(waitMs) : FormatDecimal(m_program.eventWait[n]));

    ShowEnabledFlag();
    const int action = ActionListIndex(m_program, n);
    static_cast<wxChoice*>(m_panel->FindWindow(IDC_EVENT_ACTION))->SetSelection(action >= 0 ? action : wxNOT_FOUND);

    ApplyAlwaysOnTop();
}

void CAutomationDlg::ApplyAlwaysOnTop() {
    const bool onTop = m_program.alwaysOnTop != 0;
    GetMenuBar()->Check(WxIdOfCommand(ID_OPTIONS_ALWAYS_ON_TOP), onTop);
    SetTopmost(this, onTop);
}

void CAutomationDlg::OnEventXChange() {
    m_program.SetEventX(ParseDecimal(TextOf(Box(IDC_EVENT_X))));
}

void CAutomationDlg::OnEventYChange() {
    m_program.SetEventY(ParseDecimal(TextOf(Box(IDC_EVENT_Y))));
}

void CAutomationDlg::OnEventWaitChange() {
    wxTextCtrl* box = Box(IDC_EVENT_WAIT);
    if (ParseDecimal(TextOf(box)) > kMaxWaitSeconds) WriteTextRaisingChange(box, FormatDecimal(kMaxWaitSeconds));
    // Whole seconds as ever; decimals make a wait in milliseconds.
    const WaitBoxValue wait = ReadWaitBox(TextOf(box));
    if (wait.milliseconds != 0) {
        m_program.SetEventWaitMs(wait.milliseconds);
    } else {
        m_program.SetEventWait(wait.seconds);
    }
}

void CAutomationDlg::OnActionSelChange() {
    m_program.SetEventAction(static_cast<wxChoice*>(m_panel->FindWindow(IDC_EVENT_ACTION))->GetSelection());
}

void CAutomationDlg::OnEnabledClicked() {
    m_program.ToggleEventEnabled();
    // The box has changed its own mark; a flag other than 0 and 1 (from a file)
    // showed undetermined and is now 1, so the mark must follow the flag instead.
    ShowEnabledFlag();
}

// A flag other than 0 and 1 counts for Start but never plays: neither a tick
// nor an empty box would tell the truth, so it shows undetermined.
void CAutomationDlg::ShowEnabledFlag() {
    const int flag = m_program.eventEnabled[m_program.currentEvent];
    static_cast<wxCheckBox*>(m_panel->FindWindow(IDC_EVENT_ENABLED))
        ->Set3StateValue(flag == 1 ? wxCHK_CHECKED : flag == 0 ? wxCHK_UNCHECKED : wxCHK_UNDETERMINED);
}

void CAutomationDlg::OnSetPosition() {
    // Set pressed from the keyboard while a drag's end is taught: the start is taught instead.
    if (std::exchange(m_dragEndOf, 0) != 0) ShowStatus(kStoppedStatusText);
    BeginTeaching();
}

void CAutomationDlg::TeachDragEnd(int n) {
    m_dragEndOf = n;
    ShowStatus(kTeachingDragEndText);
    BeginTeaching();
}

void CAutomationDlg::BeginTeaching() {
    m_program.capturing = 1;
    // The next press anywhere on the desktop now comes to Klikomat.
    m_teacher->Begin([this](std::optional<ScreenPoint> position) { OnPositionTaught(position); },
                     [this] { OnTeachingGivenUp(); });
    m_ticks.Poll();
}

// The pointer is taken while Set waits, the keyboard is not: Esc gives up.
void CAutomationDlg::GiveUpTeaching() {
    m_teacher->Cancel();
    OnTeachingGivenUp();
}

void CAutomationDlg::OnTeachingGivenUp() {
    m_program.capturing = 0;
    if (m_dragEndOf != 0) BackToEventSettings();
}

void CAutomationDlg::OnPositionTaught(std::optional<ScreenPoint> position) {
    if (m_program.capturing != 1) return;
    // Where the teacher knows the press's position, that is the position;
    // otherwise the one of the last tick.
    if (position) {
        m_program.cursorX = position->x;
        m_program.cursorY = position->y;
    }
    m_program.capturing = 0;
    if (m_dragEndOf != 0) {
        m_program.RecordCapturedDragEnd(m_dragEndOf);
        BackToEventSettings();
        return;
    }
    m_program.RecordCapturedPosition();
    OnEventNumberChange();
}

// Teaching a drag's end began in the event's settings box: it opens again.
void CAutomationDlg::BackToEventSettings() {
    const int n = std::exchange(m_dragEndOf, 0);
    // Start pressed from the keyboard meanwhile: the run keeps its status, and the box is locked.
    if (m_program.stopped == 0) return;
    ShowStatus(kStoppedStatusText);
    // Not from inside the press's handler: the box runs a loop of its own.
    CallAfter([this, n] { OpenEventSettings(n); });
}

void CAutomationDlg::OnStart() {
    if (m_permission == nullptr || m_permission->Granted()) {
        BeginRun();
        return;
    }
    // The desktop may ask its user first; the run starts once they allow
    // it, and a refusal leaves everything as it was.
    const auto asking = [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired()) ShowStatus(kWaitingForPermissionBriefly);
    };
    m_permission->Ask(asking, [this, alive = std::weak_ptr<bool>(m_alive)](const std::optional<std::string>& refusal) {
        if (alive.expired()) return;
        if (refusal) {
            ShowStatus(kStoppedStatusText);
            ShowMessage(*refusal);
            return;
        }
        // Only now is the desktop's layout known.
        const ScreenSize screen = m_input.GetScreenSize();
        m_program.screenWidth = screen.width;
        m_program.screenHeight = screen.height;
        BeginRun();
    });
}

void CAutomationDlg::BeginRun() {
    const bool started = m_scheduler.StartRun();
    if (started && m_program.extensions.durationMs > 0) {
        // Start again while running: the time counts afresh.
        m_runEnd.StartOnce(static_cast<int>(m_program.extensions.durationMs));
    }
    m_ticks.Wake();
    // A key's press plays the first event at once; Start, at the next tick.
    if (started && m_startAtOnce) ArmTimer(0);
    FollowRunWithRunKeys();
    // A run with a hold key plays only while it is held.
    if (started && !m_chosenKeys.hold.empty() && !m_holdKeyDown) PauseRun();
}

void CAutomationDlg::OnStop() {
    m_runEnd.Stop();
    m_ticks.StopBurst();
    m_scheduler.StopRun();
    FollowRunWithRunKeys();
}

void CAutomationDlg::OnRunTimeUp() {
    if (m_program.stopped == 0) OnStop();
}

void CAutomationDlg::OnTimer() {
    m_scheduler.OnTick();
    // A run that ended itself (its rounds done, or nothing left to play)
    // needs no end of its time.
    if (m_program.stopped != 0) m_runEnd.Stop();
    if (std::exchange(m_raiseAfterTick, false)) m_ticks.AfterBurst([this] { RaiseWithoutActivating(this); });
    FollowRunWithRunKeys();  // a tick can end the run
}

// The run keys are held exactly while a run is active; a run that cannot
// have one says so once and goes on.
void CAutomationDlg::FollowRunWithRunKeys() {
    if (m_program.stopped != 0) {
        m_runKeys->EndRun();
        m_runKeyProblem.clear();
        return;
    }
    const RunKeyNews news = m_runKeys->BeginRun();
    if (m_runKeyWatches.empty()) {
        for (int descriptor : m_runKeys->Descriptors()) {
            m_runKeyWatches.push_back(std::make_unique<DescriptorWatch>(descriptor, [this] { OnRunKeyInput(); }));
        }
    }
    OnRunKeyNews(news);
}

// The keys as chosen, the start/stop and hold keys held from now on; again
// after Options > Keys... has changed them.
void CAutomationDlg::OpenRunKeys() {
    m_runKeyWatches.clear();
    m_runKeys.reset();
    m_holdKeyDown = false;
    m_lifelongKeyProblem.clear();
    m_runKeys = std::make_unique<RunKeys>(m_backend, RunKeys::Holder::Window,
                                          m_stopKeyOverride.empty() ? m_chosenKeys.stop : m_stopKeyOverride,
                                          RunKeyNames{m_chosenKeys.toggle, m_chosenKeys.hold});
    if (m_chosenKeys.toggle.empty() && m_chosenKeys.hold.empty()) return;
    const RunKeyNews news = m_runKeys->HoldLifelongKeys();
    for (int descriptor : m_runKeys->Descriptors()) {
        m_runKeyWatches.push_back(std::make_unique<DescriptorWatch>(descriptor, [this] { OnRunKeyInput(); }));
    }
    // A start/stop or hold key another program holds is worth a word, once,
    // and stays in the status box between runs.
    for (const RunKeyProblem& problem : news.problems) {
        if (!problem.message.empty()) std::cerr << problem.message << std::endl;
        if (!problem.brief.empty()) m_lifelongKeyProblem = problem.brief;
    }
    OnRunKeyNews(RunKeyNews{news.fired, news.changes, {}});
}

void CAutomationDlg::OnRunKeyInput() {
    OnRunKeyNews(m_runKeys->TakeNews());
}

// A key the run cannot have says why in place of its status, where there is
// something to say. The start/stop key starts a run as well as stopping it;
// the hold key starts one too, and plays the run while it is down.
void CAutomationDlg::OnRunKeyNews(const RunKeyNews& news) {
    for (const RunKeyNews::Change& change : news.changes) {
        if (change.key == RunKey::Toggle && change.down) {
            OnRunVerb(RunVerb::Toggle);
            return;  // the rest belongs to the run just ended
        }
    }
    bool holdPressed = false;
    for (const RunKeyNews::Change& change : news.changes) {
        if (change.key != RunKey::Hold) continue;
        m_holdKeyDown = change.down;
        holdPressed = holdPressed || change.down;
    }
    if (m_program.stopped != 0) {
        if (holdPressed && m_holdKeyDown) StartAfterAnswer();
        return;
    }
    for (const RunKeyProblem& problem : news.problems) {
        m_runKeyProblem = problem.brief;
        if (!m_runKeyProblem.empty()) Box(IDC_STATUS)->ChangeValue(wxString::FromUTF8(m_runKeyProblem));
    }
    if (news.Fired(RunKey::Stop)) {
        OnStop();
        return;
    }
    for (const RunKeyNews::Change& change : news.changes) {
        if (change.key != RunKey::Hold) continue;
        if (change.down) {
            ResumeRun();
        } else {
            PauseRun();
        }
    }
}

void CAutomationDlg::OnAboutButton() {
    OnAbout();
}

void CAutomationDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // An open menu takes Esc and Enter for itself.
    if (event.HasAnyModifiers() || m_openMenus > 0) {
        event.Skip();
        return;
    }
    if (key == WXK_ESCAPE && m_program.capturing == 1) {
        GiveUpTeaching();
    } else if (key == WXK_ESCAPE) {
        Close();
    } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // Enter on a push button presses it; anywhere else it closes the window.
        if (dynamic_cast<wxButton*>(FindFocus())) {
            event.Skip();
        } else {
            Close();
        }
    } else if (key == WXK_F1) {
        m_teacher->LetGo();
        LaunchHelp(this);
    } else {
        event.Skip();
    }
}

// Runs at every tick that shows the position: the box is written only when the
// text changes.
void CAutomationDlg::ShowCursorPosition(const std::string& shown) {
    // Nothing while the pointer's tracker does not know where it is: never a
    // stale position as current.
    const std::string text = m_ticks.PositionKnown() ? shown : std::string();
    if (text == m_shownCursorPosition) return;
    m_shownCursorPosition = text;
    Box(IDC_CURRENT_POS)->ChangeValue(wxString::FromUTF8(text));
}

// Klikomat --stop, --toggle, --pause, --resume.
void CAutomationDlg::OnStopRequest() {
    m_stopRequests.Answer([this](RunVerb verb) { return OnRunVerb(verb); });
}

// Stop as the Stop button does; the toggle starts a run when none goes on
// (as Start, after the answer: Start may open a box) and stops the one that does.
RunAnswer CAutomationDlg::OnRunVerb(RunVerb verb) {
    const bool running = m_program.stopped == 0;
    switch (verb) {
    case RunVerb::Stop:
        if (!running) return RunAnswer::Idle;
        OnStop();
        return RunAnswer::Done;
    case RunVerb::Toggle:
        if (running) {
            OnStop();
        } else {
            StartAfterAnswer();
        }
        return RunAnswer::Done;
    case RunVerb::Pause:
        return PauseRun() ? RunAnswer::Done : RunAnswer::Idle;
    case RunVerb::Resume:
        return ResumeRun() ? RunAnswer::Done : RunAnswer::Idle;
    }
    return RunAnswer::Idle;
}

// As Start, once the key or verb that asked has had its answer: Start may
// open a box. Not while Set waits for its click.
void CAutomationDlg::StartAfterAnswer() {
    CallAfter([this] {
        if (m_program.stopped != 0 && m_program.capturing == 0) {
            m_startAtOnce = true;
            OnStart();
            m_startAtOnce = false;
        }
    });
}

// A pause lets go of every button the burst holds at once, and the event it
// cut plays again from its start at the resume.
bool CAutomationDlg::PauseRun() {
    const bool cut = m_ticks.BurstPlaying();
    if (!(cut ? m_scheduler.PauseRunCuttingBurst() : m_scheduler.PauseRun())) return false;
    m_ticks.StopBurst();
    // Above a missing key's word too: how to go on matters more now.
    const std::string text = m_chosenKeys.hold.empty() ? std::string(kPausedByRequestText)
                                                       : kPausedForHoldText + m_chosenKeys.hold + kPausedForHoldEnd;
    Box(IDC_STATUS)->ChangeValue(wxString::FromUTF8(text));
    return true;
}

bool CAutomationDlg::ResumeRun() {
    if (!m_scheduler.ResumeRun()) return false;
    // The next event says its own status; a missing key's word comes back at once.
    if (!m_runKeyProblem.empty()) Box(IDC_STATUS)->ChangeValue(wxString::FromUTF8(m_runKeyProblem));
    return true;
}

void CAutomationDlg::ShowStatus(const std::string& text) {
    // The status box goes on saying that a run has no stop key until it ends.
    if (!m_runKeyProblem.empty() && m_program.stopped == 0) return;
    // Between runs, a key that starts one says so, or why it cannot.
    const std::string idle = !m_lifelongKeyProblem.empty() ? m_lifelongKeyProblem : KeysToStartText();
    Box(IDC_STATUS)->ChangeValue(wxString::FromUTF8(text == kStoppedStatusText && !idle.empty() ? idle : text));
}

// "Press F9 to start", "Hold F7 to play": the start/stop and hold keys held
// between runs; empty without them.
std::string CAutomationDlg::KeysToStartText() const {
    const std::string& toggle = m_chosenKeys.toggle;
    const std::string& hold = m_chosenKeys.hold;
    if (!toggle.empty() && !hold.empty()) return toggle + " or hold " + hold + " to start";
    if (!toggle.empty()) return "Press " + toggle + " to start";
    if (!hold.empty()) return "Hold " + hold + " to play";
    return {};
}

// The status box's tip names every key the window holds, each with its
// role: the box's one line has room for one. A stop key that only the
// session's service may bind is told at each run instead.
void CAutomationDlg::ShowArmedKeys() {
    std::string tip;
    const std::string stop = m_stopKeyOverride.empty() ? m_chosenKeys.stop : m_stopKeyOverride;
    if (!stop.empty() && HasStopKey(m_backend) && !KeysFromTheSession(m_backend)) {
        tip += "Stop key " + stop + ": stops a run\n";
    }
    if (!m_chosenKeys.toggle.empty()) tip += "Start/stop key " + m_chosenKeys.toggle + ": starts and stops runs\n";
    if (!m_chosenKeys.hold.empty()) tip += "Hold key " + m_chosenKeys.hold + ": plays a run while held\n";
    if (!tip.empty()) tip.pop_back();
    Box(IDC_STATUS)->SetToolTip(wxString::FromUTF8(tip));
    if (m_program.stopped != 0) ShowStatus(kStoppedStatusText);
}

void CAutomationDlg::ShowEvent(int n) {
    m_spin->SetPos(n);
    OnEventNumberChange();
    // Back above the program being clicked, so that Stop stays in reach; once
    // the event's clicks are done, since a click raises the window it lands on.
    m_raiseAfterTick = true;
}

void CAutomationDlg::SetEditingEnabled(bool enabled) {
    for (int id : kEditingControls) m_panel->FindWindow(id)->Enable(enabled);
    for (int command : kEditingCommands) GetMenuBar()->Enable(WxIdOfCommand(command), enabled);
}

void CAutomationDlg::ShowMessage(const std::string& text) {
    ShowMessageBox(this, text, MessageIcon::Exclamation);
}

void CAutomationDlg::ArmTimer(std::uint32_t milliseconds) {
    m_ticks.Arm(milliseconds);
}

bool CAutomationDlg::LoadProgram(const std::string& path) {
    try {
        const std::string problem = LoadConfigurationFile(path, m_program);
        // The program is loaded; one setting beyond its events kept its default.
        if (!problem.empty()) ShowMessageBox(this, problem, MessageIcon::Exclamation);
        return true;
    } catch (const ConfigurationFileError& error) {
        ShowMessageBox(this, error.message(), MessageIcon::Stop);
        return false;
    }
}

void CAutomationDlg::OpenProgramFile(const std::string& path) {
    wxFileName absolute(wxString::FromUTF8(path));
    absolute.MakeAbsolute();
    if (LoadProgram(absolute.GetFullPath().utf8_string())) OnEventNumberChange();
}

void CAutomationDlg::OnLoadConfig() {
    wxFileDialog dialog(this, "Open", wxString(), wxString(), kFileFilter, wxFD_OPEN);
    FitOnParentsMonitor(dialog);
    if (dialog.ShowModal() == wxID_OK && !LoadProgram(dialog.GetPath().utf8_string())) return;
    // Shown again even when cancelled; a run goes on with the loaded table.
    OnEventNumberChange();
}

void CAutomationDlg::OnSaveConfig() {
    // The filter's "*.klk" is a pattern, not a name: the dialog offers a plain
    // name, and one with a wildcard is refused rather than created.
    wxFileDialog dialog(this, "Save As", wxString(), kInitialSaveName, kFileFilter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    FitOnParentsMonitor(dialog);
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string path = dialog.GetPath().utf8_string();
    if (dialog.GetFilename().find_first_of("*?") != wxString::npos) {
        ShowMessageBox(this, "Cannot save to " + path + ": a file name cannot contain * or ?.", MessageIcon::Stop);
        return;
    }
    try {
        SaveConfigurationFile(m_program, path);
    } catch (const ConfigurationFileError& error) {
        ShowMessageBox(this, error.message(), MessageIcon::Stop);
    }
}

void CAutomationDlg::OnExit() {
    Close();
}

void CAutomationDlg::OnAlwaysOnTop(wxCommandEvent& event) {
    // The toolkit toggles a check item before reporting it, so the state the
    // command acts on is the one before the click.
    const bool wasChecked = !event.IsChecked();
    const bool onTop = !wasChecked;
    GetMenuBar()->Check(WxIdOfCommand(ID_OPTIONS_ALWAYS_ON_TOP), onTop);
    SetTopmost(this, onTop);
    m_program.alwaysOnTop = onTop ? 1 : 0;
}

void CAutomationDlg::OnEventSettings() {
    OpenEventSettings(m_program.currentEvent);
}

void CAutomationDlg::OpenEventSettings(int n) {
    if (n < 1 || n > kMaxEvents) return;
    EventSettingsDialog dialog(this, n, m_program.extensions.events[n]);
    const int answer = dialog.ShowModal();
    if (answer == wxID_OK || answer == EventSettingsDialog::kSetDragEnd) m_program.extensions.events[n] = dialog.Extras();
    // Once the box has gone and the window is active again: on Windows only the
    // active window's capture takes the presses outside it.
    if (answer == EventSettingsDialog::kSetDragEnd) CallAfter([this, n] { TeachDragEnd(n); });
}

void CAutomationDlg::OnRepeat() {
    ProgramExtensions& extensions = m_program.extensions;
    RepeatDialog dialog(this, extensions.rounds, extensions.durationMs);
    if (dialog.ShowModal() != wxID_OK) return;
    extensions.rounds = dialog.Rounds();
    extensions.durationMs = dialog.DurationMs();
}

// The box takes the keys as they are pressed in it: none of them is held meanwhile.
void CAutomationDlg::OnKeys() {
    m_runKeyWatches.clear();
    m_runKeys.reset();
    // Where the desktop grabs no key for a program, the box shows how to
    // bind the keys to this Klikomat's verbs.
    KeysDialog dialog(this, m_chosenKeys, HasRunKeys(m_backend) ? std::string() : KlikomatCommandPath());
    if (dialog.ShowModal() == wxID_OK && dialog.Keys() != m_chosenKeys) {
        m_chosenKeys = dialog.Keys();
        try {
            SaveUserRunKeys(m_chosenKeys);
        } catch (const ConfigurationFileError& error) {
            ShowMessageBox(this, error.message(), MessageIcon::Stop);
        }
    }
    OpenRunKeys();
    ShowArmedKeys();
}

void CAutomationDlg::OnHelpContents() {
    CHelpBox box(this);
    box.ShowModal();
}

void CAutomationDlg::OnAbout() {
    CAboutBox box(this);
    box.ShowModal();
}

}  // namespace klikomat
