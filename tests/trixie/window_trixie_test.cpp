// The main window as a native Wayland client of GNOME 48 (headless mutter
// with its portal) inside the Debian 13 system of scripts/trixie_root.sh, on
// the portal backend, driven in the test's own process: the clicks it plays,
// the position box following the pointer, and the permission kept from one
// window to the next.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include "model/event_program.h"
#include "platform/desktop_backend.h"
#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_sightings.h"
#include "res/resource_ids.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/portal_window_harness.h"
#include "tests/support/test_toolkit.h"
#include "tests/trixie/consent_dialog.h"
#include "ui/automation_dlg.h"

namespace klikomat {
namespace {

using testing::MutterDesktop;
using testing::Pump;
using MutterEnvironment = testing::DesktopEnvironment<MutterDesktop>;

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 2 * testing::kGenerousWaitMs) {
    return testing::PumpLongerUntil(condition, timeoutMs);
}

// One window of the portal backend, as a run of Klikomat has it: its own
// connection to the portal, asked at its first Start.
class PortalWindow {
public:
    explicit PortalWindow(EventProgram& program) {
        m_input = OpenWindowInput(DesktopBackend::Portal, &m_sightings);
        m_window = new CAutomationDlg(program, *m_input.input,
                                      WindowDesktop{DesktopBackend::Portal, &m_sightings, m_input.permission.get(),
                                                    m_input.pointer.get()});
        m_window->Show();
        PumpUntil([&] { return m_window->IsShownOnScreen(); });
        Pump(300);
    }
    ~PortalWindow() {
        m_window->Destroy();
        Pump(50);
    }
    PortalWindow(const PortalWindow&) = delete;
    PortalWindow& operator=(const PortalWindow&) = delete;

    CAutomationDlg& Window() { return *m_window; }
    // Where the window's parts last saw the pointer (the covers, while teaching).
    std::optional<ScreenPoint> Seen() const { return m_sightings.Position(); }
    void Press(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_window->FindWindow(id));
        m_window->FindWindow(id)->ProcessWindowEvent(click);
        Pump(50);
    }
    std::string Text(int id) { return static_cast<wxTextCtrl*>(m_window->FindWindow(id))->GetValue().ToStdString(); }

private:
    PointerSightings m_sightings;
    WindowInput m_input;
    CAutomationDlg* m_window = nullptr;
};

class WindowOnGnome48 : public ::testing::Test {
protected:
    void SetUp() override {
        m_recorder = std::make_unique<testing::WaylandClickRecorder>(MutterEnvironment::Get().Environment(),
                                                                  testing::RecorderSurface::Window);
    }

    // A left click once a day in a corner no window is placed in, taught once
    // the window is there (a new window starts from an empty program).
    void TeachTheCorner() {
        m_program.eventX[1] = 1000;
        m_program.eventY[1] = 740;
        m_program.eventEnabled[1] = 1;
        m_program.eventWait[1] = 86400;
        m_program.eventAction[1] = 0;
    }

    // The recorder's output so far.
    std::string Recorded() {
        return m_recorder->Output();
    }
    std::size_t Park() {
        return testing::ParkOnTheDialogMargin(MutterEnvironment::Get(), [&] { return Recorded(); });
    }
    bool QuestionShown(std::size_t parked) { return testing::DialogShown(Recorded(), parked) != std::string::npos; }

    EventProgram m_program;
    std::unique_ptr<testing::WaylandClickRecorder> m_recorder;
};

constexpr char kClick[] = "press 1 at 1000,740\nrelease 1 at 1000,740\n";

// The first window's Start asks; once allowed it clicks on the taught pixel,
// and the position box shows the pointer where the desktop puts it. A second
// window (a second run of Klikomat) starts with the kept permission, without
// asking: had the desktop asked, the test would have refused it.
TEST_F(WindowOnGnome48, AsksOnceFollowsThePointerAndASecondWindowRunsWithoutAsking) {
    auto& desktop = MutterEnvironment::Get();
    testing::MessageCatcher messages;
    {
        PortalWindow first(m_program);
        TeachTheCorner();
        EXPECT_EQ(first.Text(IDC_CURRENT_POS), "") << "no position before the desktop allows it";
        // Asked again (at most twice more) when the answer missed the switch
        // while mutter was still opening the dialog: the run then stops with
        // the message, and a user would start again.
        for (int ask = 0; ask < 3; ++ask) {
            messages.texts.clear();
            const std::size_t parked = Park();
            first.Press(IDC_START);
            // No permission kept yet: the desktop asks, and the window says so.
            if (ask == 0) {
                EXPECT_TRUE(PumpUntil([&] { return first.Text(IDC_STATUS) == kWaitingForPermissionBriefly; }))
                    << first.Text(IDC_STATUS);
            }
            ASSERT_TRUE(PumpUntil([&] { return QuestionShown(parked); })) << "the desktop's question did not show";
            desktop.GiveConsent();
            PumpUntil([&] { return m_recorder->Buttons() == kClick || !messages.texts.empty(); });
            if (messages.texts.empty() || messages.texts[0].find(testing::kScreenOnly) == std::string::npos) break;
        }
        ASSERT_TRUE(PumpUntil([&] { return m_recorder->Buttons() == kClick; }))
            << first.Text(IDC_STATUS) << ": " << (messages.texts.empty() ? "" : messages.texts[0]) << "\n"
            << m_recorder->Output();
        EXPECT_FALSE(first.Window().FindWindow(IDC_EVENT_X)->IsEnabled()) << "not running";
        first.Press(IDC_STOP);
        EXPECT_TRUE(PumpUntil([&] { return first.Text(IDC_CURRENT_POS) == "1000, 740"; }))
            << first.Text(IDC_CURRENT_POS);
        // The box follows the pointer wherever the desktop moves it.
        for (const auto& [x, y] : {std::pair{321, 234}, std::pair{0, 0}, std::pair{1023, 767}}) {
            desktop.MovePointer(x, y);
            const std::string expected = std::to_string(x) + ", " + std::to_string(y);
            EXPECT_TRUE(PumpUntil([&] { return first.Text(IDC_CURRENT_POS) == expected; }))
                << expected << ": " << first.Text(IDC_CURRENT_POS);
        }
    }

    PortalWindow second(m_program);
    TeachTheCorner();
    const std::size_t parked = Park();
    second.Press(IDC_START);
    bool asked = false;
    bool saidWaiting = false;
    const std::string twoClicks = std::string(kClick) + kClick;
    ASSERT_TRUE(PumpUntil([&] {
        saidWaiting = saidWaiting || second.Text(IDC_STATUS) == kWaitingForPermissionBriefly;
        if (!asked && QuestionShown(parked)) {
            // The question showed: refused, as a user who said yes before.
            asked = true;
            desktop.RefuseConsent();
        }
        // A refusal ends the wait with its message.
        return m_recorder->Buttons() == twoClicks || !messages.texts.empty();
    })) << second.Text(IDC_STATUS) << "\n" << m_recorder->Output();
    EXPECT_FALSE(asked) << "the desktop asked again";
    EXPECT_FALSE(saidWaiting) << "the window waited for a question that never came";
    EXPECT_EQ(m_recorder->Buttons(), twoClicks) << (messages.texts.empty() ? "" : messages.texts[0]);
    EXPECT_EQ(messages.texts, std::vector<std::string>{});
    second.Press(IDC_STOP);
}

// Set lays its covers over the screen; the next click there is the position,
// and it reaches nothing else. GNOME 48's mutter opens a window with a short
// animation, during which the covers are not yet where they will be: the
// test's hand waits until the covers see the pointer where it is, as an eye
// would wait for them to show.
TEST_F(WindowOnGnome48, SetTeachesThePixelClickedOnTheCovers) {
    auto& desktop = MutterEnvironment::Get();
    PortalWindow window(m_program);
    TeachTheCorner();
    window.Press(IDC_SET_POSITION);
    ASSERT_EQ(m_program.capturing, 1);
    ASSERT_TRUE(PumpUntil([&] { return !window.Window().IsActive(); })) << "no cover showed";
    bool seen = false;
    for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
        desktop.MovePointer(301, 201);
        desktop.MovePointer(300, 200);
        seen = PumpUntil(
            [&] {
                const std::optional<ScreenPoint> at = window.Seen();
                return at && at->x == 300 && at->y == 200;
            },
            500);
    }
    ASSERT_TRUE(seen) << "the covers never saw the pointer where it is";
    // mutter drops the first press of a new virtual device: pressed again
    // while teaching goes on, as a user would.
    for (int attempt = 0; attempt < 3 && m_program.capturing != 0; ++attempt) {
        desktop.Pointer().Click(300, 200);
        PumpUntil([&] { return m_program.capturing == 0; }, 5000);
    }
    ASSERT_EQ(m_program.capturing, 0) << "the click was not taken";
    EXPECT_EQ(m_program.eventX[1], 300);
    EXPECT_EQ(m_program.eventY[1], 200);
    // Once the covers had the click, the recorder's sync shows whether it
    // had it too.
    EXPECT_EQ(m_recorder->Buttons(), "") << "the click went through";
}

}  // namespace
}  // namespace klikomat

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new klikomat::MutterEnvironment("trixie_window_tests"));
    return RUN_ALL_TESTS();
}
