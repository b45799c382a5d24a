// The main window as a native Wayland client of a private headless sway:
// teaching through the covers, the position box, Klikomat --stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include "model/event_program.h"
#include "platform/desktop_backend.h"
#include "platform/wayland/desktop_input.h"
#include "platform/window/entry_style.h"
#include "platform/input/pointer_sightings.h"
#include "platform/keys/run_keys.h"
#include "playback/mouse_action.h"
#include "res/resource_ids.h"
#include "tests/support/child_process.h"
#include "tests/support/cross_shape.h"
#include "tests/support/rgb_image.h"
#include "tests/support/test_toolkit.h"
#include "tests/support/wayland_click_recorder.h"
#include "tests/support/wayland_compositor.h"
#include "tests/support/wayland_keyboard.h"
#include "ui/automation_dlg.h"
#include "ui/widgets/menu_bar.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::HeadlessOutput;
using testing::SwayServer;

// Two outputs side by side, the second at scale 2 (512x384 in the layout).
const std::vector<HeadlessOutput> kOutputs = {{0, 0, 1024, 768, 1}, {1024, 0, 1024, 768, 2}};

// The test process is a client of one sway for all its tests, with the
// toolkit started on it.
class SwayEnvironment : public ::testing::Environment {
public:
    static SwayServer& Sway() { return *s_sway; }

    void SetUp() override {
        s_sway = std::make_unique<SwayServer>(kOutputs);
        s_sway->Join();
        m_toolkit = std::make_unique<testing::TestToolkit>("wayland", "window_wayland_tests");
    }
    void TearDown() override {
        m_toolkit.reset();
        s_sway.reset();
    }

private:
    static inline std::unique_ptr<SwayServer> s_sway;
    std::unique_ptr<testing::TestToolkit> m_toolkit;
};

using testing::Pump;

using testing::PumpUntil;

// The recorder on every output, above ordinary windows and below the covers.
struct Recorder : testing::WaylandClickRecorder {
    Recorder() : WaylandClickRecorder(SwayEnvironment::Sway().Environment()) {}
};

// The window on the wlroots backend, and a mouse of the test's own: a second
// virtual pointer on the same seat, as a user's real mouse would be.
class WindowOnSway : public ::testing::Test {
protected:
    void SetUp() override {
        m_input = OpenDesktopInput(DesktopBackend::Wlroots, &m_sightings);
        m_window = new CAutomationDlg(m_program, *m_input, WindowDesktop{DesktopBackend::Wlroots, &m_sightings});
        m_window->Show();
        ASSERT_TRUE(PumpUntil([&] { return m_window->IsShownOnScreen(); }));
        Pump(200);
        m_mouse = OpenWlrootsDesktopInput();
    }
    void TearDown() override {
        m_window->Destroy();
        Pump(50);
    }

    void Press(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_window->FindWindow(id));
        m_window->FindWindow(id)->ProcessWindowEvent(click);
        Pump(50);
    }
    std::string Text(int id) { return static_cast<wxTextCtrl*>(m_window->FindWindow(id))->GetValue().ToStdString(); }

    // The user's mouse moves to a layout point.
    void MoveTo(int x, int y) {
        const ScreenSize layout = m_mouse->GetScreenSize();
        m_mouse->mouse_event(kMouseMoveAbsolute, ScaleForClick(static_cast<std::int16_t>(x), layout.width),
                             ScaleForClick(static_cast<std::int16_t>(y), layout.height), 0, 0);
    }
    void Click() {
        m_mouse->mouse_event(kMouseLeftDown, 0, 0, 0, 0);
        Pump(20);
        m_mouse->mouse_event(kMouseLeftUp, 0, 0, 0, 0);
    }

    EventProgram m_program;
    PointerSightings m_sightings;
    std::unique_ptr<MouseInput> m_input;
    std::unique_ptr<MouseInput> m_mouse;
    CAutomationDlg* m_window = nullptr;
};

// The file dialogs fit the output they open on, their buttons within
// reach: the Save As dialog over a window on the 1024 x 768 output.
TEST_F(WindowOnSway, TheSaveDialogFitsItsOutput) {
    // The dialog being shown, to close it again.
    struct ShownDialog : wxModalDialogHook {
        ShownDialog() { Register(); }
        ~ShownDialog() override { Unregister(); }
        int Enter(wxDialog* dialog) override {
            open = dialog;
            return wxID_NONE;
        }
        void Exit(wxDialog*) override { open = nullptr; }
        wxDialog* open = nullptr;
    } shown;
    std::optional<std::array<int, 4>> rect;
    wxTimer look;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kGenerousWaitMs);
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        rect = SwayEnvironment::Sway().WindowRect("Save As");
        if (!rect && std::chrono::steady_clock::now() < giveUp) return;
        look.Stop();
        if (shown.open != nullptr) shown.open->EndModal(wxID_CANCEL);
    });
    look.Start(100);
    wxCommandEvent save(wxEVT_MENU, WxIdOfCommand(ID_FILE_SAVE_CONFIG));
    m_window->ProcessWindowEvent(save);
    ASSERT_TRUE(rect.has_value()) << "no Save As window in sway's tree";
    const auto [x, y, width, height] = *rect;
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, 1024) << width << " wide at " << x;
    EXPECT_LE(y + height, 768) << height << " high at " << y;
}

// sway grabs no key for a program: Options > Keys... says so and shows the
// lines that bind the keys to this Klikomat's verbs, which sway takes.
TEST_F(WindowOnSway, TheKeysBoxShowsBindLinesThatSwayTakes) {
    std::string lines;
    struct ShownDialog : wxModalDialogHook {
        explicit ShownDialog(std::string& lines) : m_lines(lines) { Register(); }
        ~ShownDialog() override { Unregister(); }
        int Enter(wxDialog* dialog) override {
            if (auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_BIND_LINES))) {
                m_lines = field->GetValue().utf8_string();
            }
            dialog->CallAfter([dialog] { dialog->EndModal(wxID_CANCEL); });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
        std::string& m_lines;
    } shown(lines);
    wxCommandEvent keys(wxEVT_MENU, WxIdOfCommand(ID_OPTIONS_KEYS));
    m_window->ProcessWindowEvent(keys);

    ASSERT_NE(lines.find(" exec "), std::string::npos) << lines;
    EXPECT_NE(lines.find(" --toggle\n"), std::string::npos) << lines;
    std::istringstream each(lines);
    int count = 0;
    for (std::string line; std::getline(each, line); ++count) {
        EXPECT_TRUE(SwayEnvironment::Sway().Command(line)) << line;
        SwayEnvironment::Sway().Command("un" + line.substr(0, line.find(" exec ")));
    }
    EXPECT_EQ(count, 4) << lines;
}

struct TeachCase {
    const char* name;
    int x, y;
};

class TeachingOnSway : public WindowOnSway, public ::testing::WithParamInterface<TeachCase> {};

// After Set, a press anywhere in the layout, on either output, is taken by
// the covers: the event gets the pressed pixel, the program under the pointer
// gets nothing, and the position box follows the pointer over the covers and
// is empty once they are gone.
TEST_P(TeachingOnSway, RecordsThePressedPixelAndNothingReachesTheProgramBelow) {
    const TeachCase teach = GetParam();
    Recorder recorder;
    m_program.SelectEvent(7);
    m_window->ShowEvent(7);
    Press(IDC_SET_POSITION);  // the covers are up when it returns

    MoveTo(teach.x, teach.y);
    const std::string where = std::to_string(teach.x) + ", " + std::to_string(teach.y);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == where; })) << Text(IDC_CURRENT_POS);
    Click();
    ASSERT_TRUE(PumpUntil([&] { return m_program.eventEnabled[7] == 1; }));

    EXPECT_EQ(m_program.eventX[7], teach.x);
    EXPECT_EQ(m_program.eventY[7], teach.y);
    EXPECT_EQ(m_program.eventAction[7], 0);
    EXPECT_EQ(m_program.eventWait[7], 10);
    EXPECT_EQ(m_program.capturing, 0);
    EXPECT_EQ(Text(IDC_EVENT_X), std::to_string(teach.x));
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS).empty(); })) << Text(IDC_CURRENT_POS);

    // With the covers gone, a click reaches the program below again; the
    // recorder gets it after anything of the taught click, which shows that
    // nothing of that one came, however late it might have.
    Click();
    const std::string pixel = std::to_string(teach.x) + "," + std::to_string(teach.y);
    EXPECT_TRUE(PumpUntil([&] { return recorder.Buttons().find("release 1 at " + pixel) != std::string::npos; }))
        << recorder.Buttons();
    EXPECT_EQ(recorder.Buttons(), "press 1 at " + pixel + "\nrelease 1 at " + pixel + "\n");
}

INSTANTIATE_TEST_SUITE_P(Points, TeachingOnSway,
                         ::testing::Values(TeachCase{"FirstOutput", 300, 200}, TeachCase{"Corner", 1023, 767},
                                           TeachCase{"SecondOutputAtScale2", 1300, 101},
                                           TeachCase{"LastPixel", 1535, 383}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press held while the pointer moves on: the covers stay until its release,
// which reaches the program below no more than the press; the event gets
// where the press happened.
TEST_F(WindowOnSway, TheReleaseOfAHeldTeachingPressReachesNoOne) {
    Recorder recorder;
    m_program.SelectEvent(2);
    m_window->ShowEvent(2);
    Press(IDC_SET_POSITION);
    MoveTo(300, 200);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "300, 200"; })) << Text(IDC_CURRENT_POS);

    m_mouse->mouse_event(kMouseLeftDown, 0, 0, 0, 0);
    // The covers still follow the pointer with the button held.
    MoveTo(340, 230);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "340, 230"; })) << Text(IDC_CURRENT_POS);
    m_mouse->mouse_event(kMouseLeftUp, 0, 0, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_program.eventEnabled[2] == 1; }));

    EXPECT_EQ(m_program.eventX[2], 300);
    EXPECT_EQ(m_program.eventY[2], 200);
    EXPECT_EQ(m_program.capturing, 0);
    EXPECT_EQ(recorder.Buttons(), "");

    // The covers are gone: the next click reaches the program below, whole.
    Click();
    EXPECT_TRUE(PumpUntil([&] {
        const std::string buttons = recorder.Buttons();
        return buttons.find("press 1 at 340,230") == 0 && buttons.find("release 1 at 340,230") != std::string::npos;
    })) << recorder.Buttons();
}

// Esc gives up teaching: the covers go, the event stays as it was, and the
// next click reaches the program below.
TEST_F(WindowOnSway, EscapeGivesUpTeaching) {
    testing::WaylandKeyboard keyboard;
    Recorder recorder;
    m_program.SelectEvent(4);
    m_window->ShowEvent(4);
    Press(IDC_SET_POSITION);
    ASSERT_EQ(m_program.capturing, 1);
    MoveTo(600, 300);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "600, 300"; })) << Text(IDC_CURRENT_POS);

    keyboard.Type(1);  // Esc
    ASSERT_TRUE(PumpUntil([&] { return m_program.capturing == 0; }));
    EXPECT_EQ(m_program.eventEnabled[4], 0);
    EXPECT_EQ(m_program.eventX[4], 0);
    EXPECT_EQ(m_program.eventAction[4], 4);
    Click();
    EXPECT_TRUE(PumpUntil([&] { return recorder.Buttons().find("press 1 at 600,300") != std::string::npos; }))
        << recorder.Buttons();
    EXPECT_EQ(m_program.eventEnabled[4], 0);
}

// While Set waits, the pointer over the covers is a cross-hair, as sway
// draws it; once teaching ends, by a click or by Esc, it is not.
TEST_F(WindowOnSway, WhileSetWaitsThePointerIsACrossHair) {
    testing::WaylandKeyboard keyboard;
    // The pointer's shape as sway draws it over the covers, a uniform
    // background: the pixels of a shot around it that differ from its corner.
    const auto looksLikeACrossHairAt = [&](int x, int y) {
        constexpr int kHalf = 32;
        const auto shot = SwayEnvironment::Sway().Shot(x - kHalf, y - kHalf, 2 * kHalf, 2 * kHalf);
        if (!shot) return false;
        const int scale = shot->width / (2 * kHalf);  // an output at scale 2 gives device pixels
        const auto background = shot->At(0, 0);
        const auto drawn = [&](int px, int py) { return shot->At(px, py) != background; };
        int left = shot->width, top = shot->height, right = -1, bottom = -1;
        for (int py = 0; py < shot->height; ++py) {
            for (int px = 0; px < shot->width; ++px) {
                if (!drawn(px, py)) continue;
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
        }
        if (right < 0) return false;
        return testing::CrossShaped(right - left + 1, bottom - top + 1, kHalf * scale - left, kHalf * scale - top,
                                    [&](int px, int py) { return drawn(left + px, top + py); });
    };

    struct Ending {
        const char* how;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"a click", [&] { Click(); }},
        {"Esc", [&] { keyboard.Type(1); }},
    };
    for (const Ending& ending : endings) {
        Press(IDC_SET_POSITION);
        ASSERT_EQ(m_program.capturing, 1) << ending.how;
        for (const auto& point : {std::pair{300, 200}, std::pair{1300, 101}}) {
            const int x = point.first;
            const int y = point.second;
            MoveTo(x, y);
            const std::string where = std::to_string(x) + ", " + std::to_string(y);
            ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == where; })) << Text(IDC_CURRENT_POS);
            EXPECT_TRUE(PumpUntil([&] { return looksLikeACrossHairAt(x, y); })) << ending.how << " at " << where;
        }
        MoveTo(300, 200);
        ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "300, 200"; })) << Text(IDC_CURRENT_POS);
        ending.end();
        ASSERT_TRUE(PumpUntil([&] { return m_program.capturing == 0; })) << ending.how;
        MoveTo(305, 205);
        EXPECT_TRUE(PumpUntil([&] { return !looksLikeACrossHairAt(305, 205); })) << ending.how;
    }
}

// The Do Action list opened by a click on the 1024 x 768 output, its window at
// the bottom of it, shows all its actions at once: the open list (the pixels
// that turned to the list's white) lies within the output and holds thirteen
// lines of text, each a run of rows that differ from the list's background.
TEST_F(WindowOnSway, TheOpenActionListShowsEveryAction) {
    SwayServer& sway = SwayEnvironment::Sway();
    const std::string title = m_window->GetTitle().ToStdString();
    std::optional<std::array<int, 4>> window = sway.WindowRect(title);
    ASSERT_TRUE(window.has_value());
    const int bottom = 768 - (*window)[3];
    ASSERT_TRUE(sway.Command("[title=\"" + title + "\"] move absolute position 0 " + std::to_string(bottom)));
    ASSERT_TRUE(PumpUntil([&] { return (window = sway.WindowRect(title)) && (*window)[1] > 768 / 2; }))
        << (window ? (*window)[1] : -1);
    wxWindow* list = m_window->FindWindow(IDC_EVENT_ACTION);
    const wxPoint offset = list->GetScreenPosition() - m_window->GetScreenPosition();
    MoveTo((*window)[0] + offset.x + list->GetSize().x / 2, (*window)[1] + offset.y + list->GetSize().y / 2);
    Pump(200);
    const auto before = sway.Shot(0, 0, 1024, 768);
    ASSERT_TRUE(before.has_value());

    Click();
    const std::array<unsigned char, 3> white = {255, 255, 255};
    wxRect open;
    std::optional<testing::RgbImage> shot;
    const auto opened = [&] {
        std::optional<testing::RgbImage> next = sway.Shot(0, 0, 1024, 768);
        if (!next) return false;
        const bool settled = shot && shot->pixels == next->pixels;
        shot = std::move(next);
        open = wxRect();
        for (int y = 0; y < shot->height; ++y) {
            for (int x = 0; x < shot->width; ++x) {
                if (shot->At(x, y) != white || before->At(x, y) == white) continue;
                open = open.IsEmpty() ? wxRect(x, y, 1, 1) : open.Union(wxRect(x, y, 1, 1));
            }
        }
        return settled && open.height > 4 * list->GetSize().y;
    };
    ASSERT_TRUE(PumpUntil(opened)) << "no open list";
    const std::string where = std::to_string(open.x) + "," + std::to_string(open.y) + " " +
                              std::to_string(open.width) + "x" + std::to_string(open.height);

    int lines = 0;
    bool inLine = false;
    for (int y = open.y; y <= open.GetBottom(); ++y) {
        bool drawn = false;
        for (int x = open.x + 8; x < open.GetRight() - 8 && !drawn; ++x) drawn = shot->At(x, y) != white;
        if (drawn && !inLine) ++lines;
        inLine = drawn;
    }
    EXPECT_EQ(lines, 13) << "open list at " << where;
    EXPECT_TRUE(wxRect(0, 0, 1024, 768).Contains(open)) << where;
    Click();  // the same place closes it again
    Pump(100);
}

// A run of the window ends with Klikomat --stop of the same session. sway
// has no stop key for a program: the status box says so for the run's time,
// with what stops it, in place of the event it plays (the event box shows it).
TEST_F(WindowOnSway, StopRequestEndsTheRun) {
    Recorder recorder;
    m_program.eventEnabled[3] = 1;
    m_program.eventWait[3] = 86400;
    m_program.eventAction[3] = 4;
    Press(IDC_START);
    ASSERT_EQ(m_program.stopped, 0);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_EVENT_NUMBER) == "3"; })) << Text(IDC_EVENT_NUMBER);
    EXPECT_EQ(Text(IDC_STATUS), kNoStopKeyHereBriefly);

    ChildProcess stop({KLIKOMAT_EXECUTABLE, "--stop"}, SwayEnvironment::Sway().Environment());
    std::optional<int> status;
    ASSERT_TRUE(PumpUntil([&] { return (status = stop.Wait(5ms)).has_value(); }));
    EXPECT_EQ(status, 0) << stop.err;
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");

    ChildProcess again({KLIKOMAT_EXECUTABLE, "--stop"}, SwayEnvironment::Sway().Environment());
    ASSERT_TRUE(PumpUntil([&] { return (status = again.Wait(5ms)).has_value(); }));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(again.err, "Klikomat: no run was in progress in the Klikomat of this session.\n");
}

struct HoldStop {
    const char* name;
    bool request;  // Klikomat --stop, or else Stop
};

void PrintTo(const HoldStop& c, std::ostream* out) { *out << c.name; }

class StopInAHoldOnSway : public WindowOnSway, public ::testing::WithParamInterface<HoldStop> {};

// A click held for the longest hold there is ends at once with Stop or
// Klikomat --stop, its button released long before the hold would end. While
// the button is held the seat sends every click to the surface that took the
// press, so Stop is pressed from the keyboard, as a user can.
TEST_P(StopInAHoldOnSway, EndsTheHoldAndLetsGoOfTheButton) {
    testing::WaylandKeyboard keyboard;
    Recorder recorder;
    m_program.eventEnabled[1] = 1;
    m_program.eventX[1] = 600;
    m_program.eventY[1] = 300;
    m_program.eventWait[1] = 86400;
    m_program.eventAction[1] = static_cast<std::int16_t>(MouseAction::RightClick);
    m_program.extensions.events[1].holdMs = kMaxHoldMs;
    Press(IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Buttons().find("press 3 at 600,300") != std::string::npos; }))
        << recorder.Buttons();
    ASSERT_EQ(recorder.Buttons().find("release"), std::string::npos);  // the hold is on

    if (GetParam().request) {
        ChildProcess stop({KLIKOMAT_EXECUTABLE, "--stop"}, SwayEnvironment::Sway().Environment());
        std::optional<int> status;
        ASSERT_TRUE(PumpUntil([&] { return (status = stop.Wait(5ms)).has_value(); }));
        EXPECT_EQ(status, 0) << stop.err;
    } else {
        m_window->FindWindow(IDC_STOP)->SetFocus();
        Pump(50);
        keyboard.Type(57);  // Space
    }
    // Far below the hold's ten seconds, however busy the machine.
    EXPECT_TRUE(PumpUntil([&] { return recorder.Buttons().find("release 3 at 600,300") != std::string::npos; }, 5000))
        << recorder.Buttons();
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
    EXPECT_EQ(recorder.Buttons(), "press 3 at 600,300\nrelease 3 at 600,300\n");
}

INSTANTIATE_TEST_SUITE_P(Stops, StopInAHoldOnSway,
                         ::testing::Values(HoldStop{"StopButton", false}, HoldStop{"StopRequest", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the player put the pointer is shown; a pointer over the window
// itself, whose place a Wayland window does not know, empties the box.
TEST_F(WindowOnSway, PositionBoxShowsOnlyWhatIsKnown) {
    EXPECT_EQ(Text(IDC_CURRENT_POS), "");
    m_program.eventX[2] = 1200;
    m_program.eventY[2] = 50;
    m_program.eventEnabled[2] = 1;
    m_program.eventWait[2] = 86400;
    m_program.eventAction[2] = 4;
    Press(IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_EVENT_NUMBER) == "2"; })) << Text(IDC_EVENT_NUMBER);
    Press(IDC_STOP);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "1200, 50"; })) << Text(IDC_CURRENT_POS);

    // The window is tiled on the first output: its middle is over it.
    MoveTo(512, 384);
    Pump(50);
    MoveTo(520, 390);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS).empty(); })) << Text(IDC_CURRENT_POS);
}

// During a run the position box shows where the event being played put the
// pointer, through the whole of its wait, not where the one before it did.
TEST_F(WindowOnSway, PositionBoxShowsTheEventBeingPlayed) {
    for (const int n : {1, 2}) {
        m_program.eventEnabled[n] = 1;
        m_program.eventAction[n] = 4;  // the pointer moves, nothing is clicked
    }
    m_program.eventX[1] = 1200;
    m_program.eventY[1] = 50;
    m_program.eventWait[1] = 1;
    m_program.eventX[2] = 1300;
    m_program.eventY[2] = 200;
    m_program.eventWait[2] = 86400;
    Press(IDC_START);
    // The status box says there is no stop key here; the event box shows the event.
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_EVENT_NUMBER) == "2"; })) << Text(IDC_EVENT_NUMBER);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "1300, 200"; })) << Text(IDC_CURRENT_POS);
    EXPECT_EQ(m_program.stopped, 0);
    Press(IDC_STOP);
}

}  // namespace
}  // namespace klikomat

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new klikomat::SwayEnvironment);
    return RUN_ALL_TESTS();
}
