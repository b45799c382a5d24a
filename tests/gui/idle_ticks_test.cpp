// The main window's ticks while no run is in progress: they read the pointer
// only while it moves, and come back at once for Start and Set.
#include "res/resource_ids.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/click_recorder.h"

namespace klikomat::testing {
namespace {

using IdleTicksTest = MainWindowTest;

// Every tick stores the pointer's position into the program; a value no
// pointer can have shows that none has come since it was written.
constexpr std::int32_t kUnread = -32000;

// Once the toolkit has taken the last motion, a few ticks read it and the
// ticks stop.
void WaitForTheTicksToSettle() {
    AwaitInput();
    Pump(200);
}

TEST_F(IdleTicksTest, TheBoxFollowsAMovingPointerAndNoTickReadsAStillOne) {
    wxUIActionSimulator simulator;
    simulator.MouseMove(321, 123);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "321, 123"; }));
    WaitForTheTicksToSettle();

    m_program.cursorX = kUnread;
    Pump(300);
    EXPECT_EQ(m_program.cursorX, kUnread);
    EXPECT_EQ(Text(IDC_CURRENT_POS), "321, 123");

    // Each step of a moving pointer shows, the last one included.
    for (int step = 1; step <= 5; ++step) {
        simulator.MouseMove(321 + 7 * step, 123 + 3 * step);
        Pump(10);
    }
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "356, 138"; }));
    EXPECT_EQ(m_program.cursorX, 356);
    EXPECT_EQ(m_program.cursorY, 138);
}

TEST_F(IdleTicksTest, SetReadsTheStillPointerAtOnce) {
    const wxRect set = Control(IDC_SET_POSITION)->GetScreenRect();
    wxUIActionSimulator().MouseMove(set.GetPosition() + set.GetSize() / 2);
    WaitForTheTicksToSettle();
    m_program.cursorX = kUnread;

    wxCommandEvent press(wxEVT_BUTTON, IDC_SET_POSITION);
    press.SetEventObject(Control(IDC_SET_POSITION));
    Control(IDC_SET_POSITION)->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(m_program.capturing, 1);
    EXPECT_EQ(m_program.cursorX, set.x + set.width / 2);
}

TEST_F(IdleTicksTest, StartWithAStillPointerRunsTheFirstEventAtTheNextTick) {
    ClickRecorder target(getenv("DISPLAY"), 40, 560, 300, 160);
    m_program.eventEnabled[2] = 1;
    m_program.eventX[2] = 200;
    m_program.eventY[2] = 650;
    m_program.eventWait[2] = 60;
    m_program.eventAction[2] = 0;
    Control(IDC_START)->SetFocus();
    WaitForTheTicksToSettle();
    m_program.cursorX = kUnread;
    Pump(100);
    ASSERT_EQ(m_program.cursorX, kUnread);

    // Space presses the focused button: the pointer does not move.
    wxUIActionSimulator().Char(' ');
    EXPECT_TRUE(PumpUntil(
        [&] {
            target.Sync();
            return !target.records.empty();
        }));
    EXPECT_EQ(Text(IDC_STATUS), "Executing event: 2");
}

}  // namespace
}  // namespace klikomat::testing
