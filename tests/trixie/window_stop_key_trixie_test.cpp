// The main window as a native Wayland client of GNOME 48 with gnome-shell
// (Debian 13, inside the system of scripts/trixie_root.sh), on the portal
// backend: the stop key, bound for the run through the standard global
// shortcuts portal once the user adds it, stops the run.
#include <gtest/gtest.h>

#include <wx/init.h>

#include "res/resource_ids.h"
#include "tests/support/gnome_shell_desktop.h"
#include "tests/support/portal_calls.h"
#include "tests/support/portal_window_harness.h"
#include "tests/trixie/consent_dialog.h"

namespace klikomat {
namespace {

using testing::GnomeShellDesktop;
using testing::PumpLongerUntil;
using ShellEnvironment = testing::DesktopEnvironment<GnomeShellDesktop>;

class WindowOnGnome48 : public testing::PortalWindowTest<GnomeShellDesktop> {};

// Start asks for the pointer, then the shell asks to add F8; once added, F8
// pressed on the desktop stops the run, and the window is editable again.
TEST_F(WindowOnGnome48, TheStopKeyAddedInTheShellsDialogStopsTheRun) {
    auto& desktop = TheDesktop();
    testing::PortalCalls calls(desktop.BusAddress(), "org.freedesktop.portal.GlobalShortcuts");
    // A click every two seconds, on the recorder's corner: time between for
    // the test's own clicks on the dialogs.
    m_program.eventWait[1] = 2;
    // A refusal's message box is caught, not left waiting for a hand.
    testing::MessageCatcher messages;
    const auto recorded = [&] {
        return m_recorder->Output();
    };
    // Asked again (at most twice more) when the answer missed the switch
    // while the shell was still opening the dialog: the run then stops with
    // the message, and a user would start again.
    for (int ask = 0; ask < 3; ++ask) {
        messages.texts.clear();
        const std::size_t parked = testing::ParkOnTheDialogMargin(desktop, recorded);
        Press(IDC_START);
        ASSERT_TRUE(PumpLongerUntil([&] { return testing::DialogShown(recorded(), parked) != std::string::npos; }))
            << "the desktop's question did not show";
        desktop.GiveConsent();
        PumpLongerUntil([&] { return Text(IDC_STATUS) == "Executing event: 1" || !messages.texts.empty(); });
        if (messages.texts.empty() || messages.texts[0].find(testing::kScreenOnly) == std::string::npos) break;
    }
    ASSERT_TRUE(PumpLongerUntil([&] { return Text(IDC_STATUS) == "Executing event: 1"; }))
        << Text(IDC_STATUS) << ": " << (messages.texts.empty() ? "" : messages.texts[0]);
    ASSERT_TRUE(PumpLongerUntil([&] { return calls.Count("BindShortcuts") == 1; })) << calls.Summary();

    // Added again should the first click come before the dialog takes clicks.
    for (int attempt = 0; attempt < 3 && calls.Count("ListShortcuts") < 2; ++attempt) {
        testing::Pump(1000);
        desktop.AddShortcuts();
        PumpLongerUntil([&] { return calls.Count("ListShortcuts") >= 2; }, 5000);
    }
    ASSERT_GE(calls.Count("ListShortcuts"), 2) << "the shortcut was not added:\n" << calls.Summary();

    for (int attempt = 0; attempt < 5 && m_program.stopped == 0; ++attempt) {
        desktop.Pointer().TapKey(GnomeShellDesktop::kF8);
        PumpLongerUntil([&] { return m_program.stopped != 0; }, 5000);
    }
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
    EXPECT_TRUE(m_window->FindWindow(IDC_EVENT_X)->IsEnabled());
    EXPECT_NE(m_recorder->Buttons(), "") << "the run clicked nothing";
}

}  // namespace
}  // namespace klikomat

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new klikomat::ShellEnvironment("window_trixie_tests"));
    return RUN_ALL_TESTS();
}
