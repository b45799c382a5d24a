// The main window as a native Wayland client of a private headless mutter,
// on the portal backend: Start asks the desktop first.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include "model/event_program.h"
#include "platform/desktop_backend.h"
#include "platform/window/entry_style.h"
#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_sightings.h"
#include "platform/keys/run_keys.h"
#include "res/resource_ids.h"
#include "tests/support/child_process.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/portal_window_harness.h"
#include "tests/support/test_toolkit.h"
#include "ui/automation_dlg.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::MutterDesktop;
using testing::Pump;
using MutterEnvironment = testing::DesktopEnvironment<MutterDesktop>;

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 2 * testing::kGenerousWaitMs) {
    return testing::PumpLongerUntil(condition, timeoutMs);
}

class WindowOnPortal : public testing::PortalWindowTest<MutterDesktop> {
protected:
    // Start, and the desktop's question showing (it takes the focus).
    void StartAndAwaitTheQuestion() {
        Press(IDC_START);
        // GNOME 43 keeps no permission: its question always shows.
        EXPECT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == kWaitingForPermissionBriefly; })) << Text(IDC_STATUS);
        EXPECT_TRUE(ShownWhole()) << "the status is cut";
        EXPECT_EQ(m_program.stopped, 1) << "no run before the answer";
        EXPECT_TRUE(m_window->FindWindow(IDC_EVENT_X)->IsEnabled());
        EXPECT_TRUE(PumpUntil([&] { return !m_window->IsActive(); })) << "the desktop's question did not show";
        Pump(500);  // the question lays itself out before the pointer answers it
    }

    // The status box shows its text on one line, all of it.
    bool ShownWhole() {
        auto* status = static_cast<wxTextCtrl*>(m_window->FindWindow(IDC_STATUS));
        return testing::LineTops(status).size() == 1u &&
               status->PositionToCoords(status->GetLastPosition()).x <= status->GetClientSize().x;
    }

    // The red of a pixel as mutter shows the screen; -1 while no frame comes.
    static int RedAt(int x, int y) {
        const auto shot = MutterEnvironment::Get().Screen().Shot();
        return shot ? shot->At(x, y)[0] : -1;
    }
    static constexpr int kRecorderGrey = 0xc0;
    // Whether the covers are up: the recorder's grey a little darker.
    static bool Covered(int red) { return red >= kRecorderGrey * 85 / 100 && red < kRecorderGrey; }
    // Until Set's covers show on the screen (Klikomat's window keeps the
    // focus under them).
    bool AwaitTheCovers() {
        return PumpUntil([&] { return Covered(RedAt(1000, 740)); });
    }
};

// Start asks the desktop first and says so; once the user allows it, the
// run starts and clicks on the taught pixel, the status box says for the
// run's time that this desktop has no stop key (GNOME 43 has no shortcuts
// portal) and what stops the run, and the position box shows the pointer
// where the screen cast sees it.
TEST_F(WindowOnPortal, StartAsksFirstAndRunsOnceAllowed) {
    EXPECT_EQ(Text(IDC_CURRENT_POS), "") << "no position before the desktop allows it";
    StartAndAwaitTheQuestion();
    MutterEnvironment::Get().GiveConsent();

    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped == 0; })) << Text(IDC_STATUS);
    EXPECT_EQ(Text(IDC_STATUS), kNoStopKeyHereBriefly);
    EXPECT_TRUE(ShownWhole()) << "the status is cut";
    EXPECT_EQ(m_program.screenWidth, MutterDesktop::kWidth);
    EXPECT_FALSE(m_window->FindWindow(IDC_EVENT_X)->IsEnabled());
    EXPECT_TRUE(PumpUntil([&] { return m_recorder->Buttons() == "press 1 at 1000,740\nrelease 1 at 1000,740\n"; }))
        << m_recorder->Output();
    EXPECT_EQ(Text(IDC_STATUS), kNoStopKeyHereBriefly);
    // The box changes at the ticks, the next of which is a day away during
    // the run; once stopped, the idle ticks show where the cast sees it.
    Press(IDC_STOP);
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "1000, 740"; })) << Text(IDC_CURRENT_POS);
}

// Set before any Start, as the quick start has it: the next click anywhere
// is the position, with no question from the desktop and nothing clicked
// under it; Esc gives up. This headless desktop has no mouse until the
// test's own comes, after the covers: they take it as it comes.
TEST_F(WindowOnPortal, SetBeforeTheFirstStartTeachesWithAClickOrGivesUpWithEsc) {
    auto& desktop = MutterEnvironment::Get();
    // mutter drops the first press, and the first key, of a new virtual
    // device: pressed again while teaching goes on, as a user would.
    const auto again = [&](const std::function<void()>& act) {
        for (int attempt = 0; attempt < 3 && m_program.capturing != 0; ++attempt) {
            act();
            PumpUntil([&] { return m_program.capturing == 0; }, 5000);
        }
    };

    Press(IDC_SET_POSITION);
    ASSERT_EQ(m_program.capturing, 1);
    ASSERT_TRUE(AwaitTheCovers()) << "no cover showed";
    again([&] { desktop.Pointer().Click(300, 200); });
    ASSERT_EQ(m_program.capturing, 0) << "the click was not taken";
    EXPECT_EQ(m_program.eventX[1], 300);
    EXPECT_EQ(m_program.eventY[1], 200);
    EXPECT_EQ(m_recorder->Buttons(), "") << "the click went through";

    m_program.eventX[1] = 1000;
    m_program.eventY[1] = 740;
    Press(IDC_SET_POSITION);
    ASSERT_EQ(m_program.capturing, 1);
    ASSERT_TRUE(AwaitTheCovers()) << "no cover showed";
    again([&] { desktop.Pointer().TapKey(1); });
    EXPECT_EQ(m_program.capturing, 0) << "Esc did not give up";
    EXPECT_EQ(m_program.eventX[1], 1000);
    EXPECT_EQ(m_program.eventY[1], 740);
}

// While Set waits, the covers darken the desktop a little and hide none of
// it: the grey window under them shows through, as mutter draws the screen.
TEST_F(WindowOnPortal, TheDesktopShowsThroughTheCoversWhileSetWaits) {
    auto& desktop = MutterEnvironment::Get();
    ASSERT_TRUE(PumpUntil([&] { return RedAt(1000, 740) == kRecorderGrey; })) << RedAt(1000, 740);

    Press(IDC_SET_POSITION);
    ASSERT_EQ(m_program.capturing, 1);
    EXPECT_TRUE(AwaitTheCovers()) << "under the covers: " << RedAt(1000, 740);

    for (int attempt = 0; attempt < 3 && m_program.capturing != 0; ++attempt) {
        desktop.Pointer().TapKey(1);  // Esc
        PumpUntil([&] { return m_program.capturing == 0; }, 5000);
    }
    ASSERT_EQ(m_program.capturing, 0);
    EXPECT_TRUE(PumpUntil([&] { return RedAt(1000, 740) == kRecorderGrey; })) << RedAt(1000, 740);
}

// While Set waits, the position box follows the pointer over the covers,
// which see it before any session and whatever the casts tell; once they
// are gone, it shows nothing it does not know.
TEST_F(WindowOnPortal, ThePositionBoxFollowsThePointerOverTheCovers) {
    auto& desktop = MutterEnvironment::Get();
    Press(IDC_SET_POSITION);
    ASSERT_EQ(m_program.capturing, 1);
    ASSERT_TRUE(AwaitTheCovers()) << "no cover showed";
    for (const auto& [x, y] : {std::pair{300, 200}, std::pair{420, 330}, std::pair{1000, 740}}) {
        desktop.MovePointer(x, y);
        const std::string where = std::to_string(x) + ", " + std::to_string(y);
        ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == where; }))
            << where << ": " << Text(IDC_CURRENT_POS);
    }
    for (int attempt = 0; attempt < 3 && m_program.capturing != 0; ++attempt) {
        desktop.Pointer().TapKey(1);  // Esc
        PumpUntil([&] { return m_program.capturing == 0; }, 5000);
    }
    ASSERT_EQ(m_program.capturing, 0);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS).empty(); })) << Text(IDC_CURRENT_POS);
}

// During a run the position box shows where the event being played put the
// pointer, through the whole of its wait, not where the one before it did.
TEST_F(WindowOnPortal, ThePositionBoxShowsTheEventBeingPlayed) {
    m_program.eventAction[1] = 4;  // the pointer moves, nothing is clicked
    m_program.eventWait[1] = 1;
    m_program.eventX[2] = 150;
    m_program.eventY[2] = 600;
    m_program.eventEnabled[2] = 1;
    m_program.eventWait[2] = 86400;
    m_program.eventAction[2] = 4;
    StartAndAwaitTheQuestion();
    MutterEnvironment::Get().GiveConsent();

    // The status box says there is no stop key here; the event box shows the event.
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_EVENT_NUMBER) == "2"; })) << Text(IDC_EVENT_NUMBER);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "150, 600"; })) << Text(IDC_CURRENT_POS);
    EXPECT_EQ(m_program.stopped, 0);
    Press(IDC_STOP);
}

// A refusal says so in a message box and leaves the window as before Start:
// stopped, everything editable, nothing clicked.
TEST_F(WindowOnPortal, RefusalLeavesEverythingEditable) {
    testing::MessageCatcher messages;
    StartAndAwaitTheQuestion();
    // Cancel again while no answer has come: on a busy machine the first
    // click can come before the dialog takes clicks.
    for (int attempt = 0; attempt < 5; ++attempt) {
        MutterEnvironment::Get().RefuseConsent();
        if (PumpUntil([&] { return !messages.texts.empty(); }, 8000)) break;
    }

    ASSERT_TRUE(PumpUntil([&] { return !messages.texts.empty(); }));
    EXPECT_EQ(messages.texts, std::vector<std::string>{"The desktop refused Klikomat permission to control the "
                                                       "pointer, so nothing was played."});
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_TRUE(m_window->FindWindow(IDC_EVENT_X)->IsEnabled());
    EXPECT_TRUE(m_window->FindWindow(IDC_SET_POSITION)->IsEnabled());
    EXPECT_EQ(m_recorder->Buttons(), "");
}

}  // namespace
}  // namespace klikomat

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new klikomat::MutterEnvironment("window_portal_tests"));
    return RUN_ALL_TESTS();
}
