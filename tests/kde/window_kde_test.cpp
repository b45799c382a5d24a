// The main window as a native Wayland client of a private KDE Plasma desktop,
// on the portal backend: no question before a run, the position box fed by
// the screen casts, and the stop key bound through the desktop's shortcuts
// for the time of a run.
#include <gtest/gtest.h>

#include <wx/init.h>

#include "res/resource_ids.h"
#include "tests/support/kde_desktop.h"
#include "tests/support/portal_window_harness.h"

namespace klikomat {
namespace {

using testing::KdeDesktop;
using testing::Pump;
using testing::PumpLongerUntil;
using KdeEnvironment = testing::DesktopEnvironment<KdeDesktop>;

class WindowOnKde : public testing::PortalWindowTest<KdeDesktop> {
protected:
    // How many shortcut sessions the desktop's portal has listed: one more
    // once a run's stop key is bound.
    static int ListedSessions() {
        const std::string log = TheDesktop().Log("portal-kde");
        int count = 0;
        for (std::size_t at = log.find("ListShortcuts called"); at != std::string::npos;
             at = log.find("ListShortcuts called", at + 1)) {
            ++count;
        }
        return count;
    }
};

// Start runs at once (a host program is not asked) and clicks the taught
// pixel; once stopped, the position box shows where the pointer is, and
// follows it as the cast sees it move.
TEST_F(WindowOnKde, StartRunsAtOnceAndClicksTheTaughtPixel) {
    Press(IDC_START);
    ASSERT_TRUE(PumpLongerUntil([&] { return Text(IDC_STATUS) == "Executing event: 1"; })) << Text(IDC_STATUS);
    EXPECT_EQ(m_program.screenWidth, KdeDesktop::kWidth);
    EXPECT_TRUE(
        PumpLongerUntil([&] { return m_recorder->Buttons() == "press 1 at 1000,740\nrelease 1 at 1000,740\n"; }))
        << m_recorder->Output();
    Press(IDC_STOP);
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_TRUE(PumpLongerUntil([&] { return Text(IDC_CURRENT_POS) == "1000, 740"; })) << Text(IDC_CURRENT_POS);
    // A hand on the mouse: the cast reports where it went.
    TheDesktop().Devices().MovePointerBy(-10, -20);
    EXPECT_TRUE(PumpLongerUntil([&] { return Text(IDC_CURRENT_POS) == "990, 720"; })) << Text(IDC_CURRENT_POS);
}

// F8 pressed on the desktop stops the window's run, and the next run's too,
// which binds it anew.
TEST_F(WindowOnKde, TheStopKeyOnTheDesktopStopsTheRun) {
    m_program.eventWait[1] = 1;
    for (int run = 1; run <= 2; ++run) {
        const int listed = ListedSessions();
        Press(IDC_START);
        ASSERT_TRUE(PumpLongerUntil([&] { return m_program.stopped == 0 && ListedSessions() > listed; }))
            << "run " << run << ":\n"
            << TheDesktop().Log("portal-kde");
        // Pressed again should the press come before the shortcut is
        // watched, as a user would.
        for (int attempt = 0; attempt < 5 && m_program.stopped == 0; ++attempt) {
            TheDesktop().Devices().Tap(KdeDesktop::kF8);
            PumpLongerUntil([&] { return m_program.stopped != 0; }, 5000);
        }
        EXPECT_EQ(m_program.stopped, 1) << "run " << run;
        EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped") << "run " << run;
        EXPECT_TRUE(m_window->FindWindow(IDC_EVENT_X)->IsEnabled());
    }
    EXPECT_EQ(TheDesktop().Log("portal-kde").find("BindShortcuts called"), std::string::npos);
}

}  // namespace
}  // namespace klikomat

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new klikomat::KdeEnvironment("window_kde_tests"));
    return RUN_ALL_TESTS();
}
