// The stop key of the main window, pressed through XTest while another
// program has the focus, while boxes and menus of the window are open and
// while it is minimised.
#include <wx/filedlg.h>

#include "res/resource_ids.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/focus_window.h"
#include "tests/support/keyboard.h"
#include "ui/widgets/menu_bar.h"

namespace klikomat::testing {
namespace {

constexpr int kEditingControls[] = {IDC_EVENT_NUMBER, IDC_CURRENT_POS, IDC_EVENT_X, IDC_EVENT_Y,
                                    IDC_EVENT_WAIT,   IDC_EVENT_ACTION, IDC_SET_POSITION};

class StopKeyTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        m_target = std::make_unique<FocusWindow>(getenv("DISPLAY"), 40, 560, 300, 160);
        m_keyboard = std::make_unique<Keyboard>(getenv("DISPLAY"));
    }

    // Starts a run whose one event clicks the middle of the target every wait
    // seconds, and gives the target the focus once the first click is in.
    void StartClickingTarget(int wait) {
        int x = 0;
        int y = 0;
        m_target->Centre(x, y);
        m_program.eventEnabled[1] = 1;
        m_program.eventX[1] = x;
        m_program.eventY[1] = y;
        m_program.eventWait[1] = wait;
        m_program.eventAction[1] = 0;
        Click(Control(IDC_START));
        ASSERT_TRUE(PumpUntil([&] { return m_target->ButtonPresses() >= 1; }));
        m_target->TakeFocus();
        ASSERT_TRUE(m_target->HasFocus());
    }

    // A run with a five-second tick: stopped before its second click, the key
    // took effect within the tick it was pressed in.
    void ExpectStoppedWithinOneTick() {
        EXPECT_EQ(m_program.stopped, 1);
        EXPECT_EQ(m_target->ButtonPresses(), 1);
        EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
        for (int id : kEditingControls) EXPECT_TRUE(Control(id)->IsEnabled()) << id;
    }

    // The status box shows its whole text on its one line: nothing wraps onto
    // a line the box has no room for.
    void ExpectStatusOnOneLine() {
        auto* status = Control<wxTextCtrl>(IDC_STATUS);
        const std::vector<int> tops = LineTops(status);
        ASSERT_EQ(tops.size(), 1u) << Text(IDC_STATUS) << ": " << tops.size() << " lines";
        const wxPoint end = status->PositionToCoords(status->GetLastPosition());
        EXPECT_GE(tops.front(), 0);
        EXPECT_LE(end.x, status->GetClientSize().x) << Text(IDC_STATUS);
    }

    // Opens a modal box with open(); once it is up, presses the stop key and
    // lets the box's own loop run until the run has stopped (or a generous
    // limit has passed), then closes the box. Returns whether the run stopped while the
    // box was still open.
    bool StopKeyStopsTheRunInside(const std::function<void()>& open) {
        bool stoppedWhileOpen = false;
        wxDialog* box = nullptr;
        std::chrono::steady_clock::time_point limit;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            stoppedWhileOpen = m_program.stopped != 0;
            if (stoppedWhileOpen || std::chrono::steady_clock::now() > limit) {
                poll.Stop();
                box->EndModal(wxID_CANCEL);
            }
        });
        ModalHandler handler([&](wxDialog* shown) {
            box = shown;
            m_keyboard->Tap("F8");
            limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousWaitMs / 2);
            poll.Start(20);
        });
        open();
        EXPECT_TRUE(PumpUntil([&] { return handler.handled() == 1 && !ShownModalDialog(); }));
        return stoppedWhileOpen;
    }

    std::unique_ptr<FocusWindow> m_target;
    std::unique_ptr<Keyboard> m_keyboard;
};

TEST_F(StopKeyTest, StopsARunWhileAnotherProgramHasTheFocus) {
    StartClickingTarget(5);
    m_keyboard->Tap("F8");
    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped != 0; }));
    ExpectStoppedWithinOneTick();
    EXPECT_TRUE(m_target->Keys().empty()) << "the key was also passed to the focused program";
}

TEST_F(StopKeyTest, StopsARunWhileAMessageBoxIsOpen) {
    StartClickingTarget(5);
    EXPECT_TRUE(StopKeyStopsTheRunInside([&] { m_window->ShowMessage("A box in the way."); }));
    ExpectStoppedWithinOneTick();
}

TEST_F(StopKeyTest, StopsARunWhileAFileDialogIsOpen) {
    StartClickingTarget(5);
    EXPECT_TRUE(StopKeyStopsTheRunInside([&] {
        wxCommandEvent load(wxEVT_MENU, WxIdOfCommand(ID_FILE_LOAD_CONFIG));
        m_window->ProcessWindowEvent(load);
    }));
    ExpectStoppedWithinOneTick();
}

TEST_F(StopKeyTest, StopsARunWhileAMenuIsOpen) {
    int menusOpen = 0;
    m_window->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menusOpen;
        event.Skip();
    });
    m_window->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
        --menusOpen;
        event.Skip();
    });
    StartClickingTarget(5);
    m_window->Raise();
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsActive(); }));
    Key(WXK_F10);
    ASSERT_TRUE(PumpUntil([&] { return menusOpen > 0; }));
    Key(WXK_DOWN);  // an item highlighted, as when choosing
    m_keyboard->Tap("F8");
    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped != 0; }));
    EXPECT_GT(menusOpen, 0);
    ExpectStoppedWithinOneTick();
}

TEST_F(StopKeyTest, StopsARunWhileTheWindowIsMinimised) {
    StartClickingTarget(5);
    m_window->Iconize(true);
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsIconized(); }));
    m_keyboard->Tap("F8");
    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped != 0; }));
    ExpectStoppedWithinOneTick();
}

TEST_F(StopKeyTest, AKeyTakenByAnotherProgramIsSaidAndTheRunGoesOn) {
    auto holder = std::make_unique<KeyHolder>(getenv("DISPLAY"), "F8");
    StartClickingTarget(1);
    EXPECT_EQ(Text(IDC_STATUS), "Stop key F8 is taken");
    ExpectStatusOnOneLine();
    m_keyboard->Tap("F8");
    EXPECT_TRUE(PumpUntil([&] { return m_target->ButtonPresses() >= 2; }));
    EXPECT_EQ(holder->Presses(), 1);
    EXPECT_EQ(m_program.stopped, 0);
    EXPECT_EQ(Text(IDC_STATUS), "Stop key F8 is taken");

    ClickStop();
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");

    // Once the other program lets go, the next run has its key again.
    holder.reset();
    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Executing event: 1"; }));
    m_keyboard->Tap("F8");
    EXPECT_TRUE(PumpUntil([&] { return m_program.stopped != 0; }));
}

TEST_F(StopKeyTest, OutsideARunTheKeyReachesTheFocusedProgram) {
    m_target->TakeFocus();
    m_keyboard->Tap("F8");
    EXPECT_EQ(m_target->Keys(), std::vector<std::string>{"F8"});

    StartClickingTarget(5);
    ClickStop();
    ASSERT_EQ(m_program.stopped, 1);
    m_target->TakeFocus();
    m_keyboard->Tap("F8");
    EXPECT_EQ(m_target->Keys(), (std::vector<std::string>{"F8", "F8"}));
    EXPECT_EQ(m_program.stopped, 1);
}

TEST_F(StopKeyTest, AnotherKeyCanBeChosen) {
    m_window->Destroy();
    m_window = new CAutomationDlg(m_program, *m_input, WindowDesktop{}, "Pause");
    m_window->Show();
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsShownOnScreen() && m_window->IsActive(); }));

    StartClickingTarget(5);
    m_keyboard->Tap("F8");
    AwaitInput();
    EXPECT_EQ(m_target->Keys(), std::vector<std::string>{"F8"});
    EXPECT_EQ(m_program.stopped, 0);
    m_keyboard->Tap("Pause");
    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped != 0; }));
    ExpectStoppedWithinOneTick();
}

}  // namespace
}  // namespace klikomat::testing
