// The remote-desktop portal backend on a private headless mutter: what the
// user's answer does, where clicks land, what the cursor metadata says, and
// the test desktop's own start and stop.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input/desktop_input.h"
#include "platform/portal/desktop_input.h"
#include "platform/portal/stop_key.h"
#include "playback/mouse_action.h"
#include "tests/support/child_process.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/wayland_click_recorder.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::MutterDesktop;

// This process becomes a client of the test desktop, as the player would be.
void JoinDesktop(const MutterDesktop& desktop) {
    for (const auto& [name, value] : desktop.Environment()) setenv(name.c_str(), value.c_str(), 1);
}

// Opens the portal session as the player does and answers the desktop's
// question, once the question shows (the recorder loses the focus to it).
enum class Answer { Allow, Refuse, ScreenOnly };

std::future<PortalDesktop> OpenAndAnswer(MutterDesktop& desktop, testing::WaylandClickRecorder& recorder, Answer answer,
                                                   std::vector<std::string>& statuses) {
    auto opened = std::async(std::launch::async, [&statuses] {
        return OpenPortalDesktop([&statuses](const std::string& text) { statuses.push_back(text); });
    });
    if (!recorder.WaitForOutput("deactivated\n", 20s)) throw std::runtime_error("the portal's question never showed");
    switch (answer) {
    case Answer::Allow:
        desktop.GiveConsent();
        break;
    case Answer::Refuse:
        desktop.RefuseConsent();
        break;
    case Answer::ScreenOnly:
        desktop.ShareScreenOnly();
        break;
    }
    return opened;
}

struct Button {
    bool press;
    unsigned button;
    int x, y;
    bool operator==(const Button&) const = default;
};

std::vector<Button> ButtonsIn(const std::string& output) {
    std::vector<Button> buttons;
    std::istringstream lines(output);
    std::string kind;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Button b{};
        if (!(words >> kind >> b.button >> b.x >> b.y) || (kind != "press" && kind != "release")) continue;
        b.press = kind == "press";
        buttons.push_back(b);
    }
    return buttons;
}

std::string Describe(const std::vector<Button>& buttons) {
    std::string text;
    for (const Button& b : buttons) {
        text += (b.press ? "press " : "release ") + std::to_string(b.button) + " at " + std::to_string(b.x) + "," +
                std::to_string(b.y) + "\n";
    }
    return text;
}

// Runs the UI thread's loop (the default GLib context) until done() or the limit.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        }
    return true;
}

// Each action's burst, through the portal, reaches a native Wayland window
// with the right button, the right number of presses and on the taught pixel,
// the move-only one included; the user was told what the wait was for.
TEST(PortalInput, ClicksLandOnTheTaughtPixelOnceTheUserAllows) {
    struct Event {
        int x, y;
        MouseAction action;
    };
    const Event events[] = {
        {1023, 767, MouseAction::LeftClick},   {513, 1, MouseAction::LeftDoubleClick},
        {777, 555, MouseAction::MoveOnly},     {0, 0, MouseAction::RightClick},
        {301, 499, MouseAction::RightDoubleClick},
    };
    std::vector<Button> expected;
    for (const Event& e : events) {
        if (e.action == MouseAction::MoveOnly) continue;
        const bool left = e.action == MouseAction::LeftClick || e.action == MouseAction::LeftDoubleClick;
        const bool twice = e.action == MouseAction::LeftDoubleClick || e.action == MouseAction::RightDoubleClick;
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            expected.push_back({true, left ? 1u : 3u, e.x, e.y});
            expected.push_back({false, left ? 1u : 3u, e.x, e.y});
        }
    }

    MutterDesktop desktop;
    JoinDesktop(desktop);
    auto recorder = std::make_unique<testing::WaylandClickRecorder>(
        desktop.Environment(), testing::RecorderSurface::Window, static_cast<int>(expected.size()));
    std::vector<std::string> statuses;
    PortalDesktop portal = OpenAndAnswer(desktop, *recorder, Answer::Allow, statuses).get();
    EXPECT_EQ(statuses, std::vector<std::string>{kWaitingForPermissionText});
    ASSERT_EQ(portal.input->GetScreenSize().width, MutterDesktop::kWidth);
    ASSERT_EQ(portal.input->GetScreenSize().height, MutterDesktop::kHeight);

    EventProgram program;
    program.screenWidth = MutterDesktop::kWidth;
    program.screenHeight = MutterDesktop::kHeight;
    testing::RecordingDesktop view;
    Variation variation(1);
    for (std::size_t i = 0; i < std::size(events); ++i) {
        const int n = static_cast<int>(i) + 1;
        program.eventX[n] = static_cast<std::int16_t>(events[i].x);
        program.eventY[n] = static_cast<std::int16_t>(events[i].y);
        program.eventAction[n] = static_cast<std::int16_t>(events[i].action);
        program.eventWait[n] = 1;
        PerformAction(program, n, *portal.input, view, variation);
    }
    ASSERT_TRUE(recorder->WaitForButtons(expected.size(), 10s)) << "seen:\n" << recorder->Output();
    EXPECT_EQ(Describe(ButtonsIn(recorder->Output())), Describe(expected));
    // The move-only event put the pointer on its pixel, where the window saw
    // it arrive.
    EXPECT_NE(recorder->Output().find("motion 777 555\n"), std::string::npos) << recorder->Output();
}

struct RefusalCase {
    const char* name;
    Answer answer;
    const char* message;
};

class PortalRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A refusal ends the wait with the message for the user; so does a share of
// the screen alone, which leaves the pointer out of reach.
TEST_P(PortalRefusal, GivesTheMessage) {
    MutterDesktop desktop;
    JoinDesktop(desktop);
    auto recorder = std::make_unique<testing::WaylandClickRecorder>(desktop.Environment(),
                                                                    testing::RecorderSurface::Window);
    std::vector<std::string> statuses;
    auto opened = OpenAndAnswer(desktop, *recorder, GetParam().answer, statuses);
    try {
        opened.get();
        FAIL() << "the session opened without the pointer";
    } catch (const DesktopUnavailable& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(statuses, std::vector<std::string>{kWaitingForPermissionText});
}

INSTANTIATE_TEST_SUITE_P(Answers, PortalRefusal,
                         ::testing::Values(RefusalCase{"Cancel", Answer::Refuse, kPermissionRefusedText},
                                           RefusalCase{"ShareWithoutInteraction", Answer::ScreenOnly,
                                                       kPointerNotGrantedText}),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen cast's cursor metadata gives the pointer's position wherever
// someone else put it, and the UI thread hears of each move.
TEST(PortalPointer, FollowsThePointerThroughTheCursorMetadata) {
    MutterDesktop desktop;
    JoinDesktop(desktop);
    auto recorder = std::make_unique<testing::WaylandClickRecorder>(desktop.Environment(),
                                                                    testing::RecorderSurface::Window);
    std::vector<std::string> statuses;
    PortalDesktop portal = OpenAndAnswer(desktop, *recorder, Answer::Allow, statuses).get();
    ASSERT_NE(portal.pointer, nullptr);
    int moves = 0;
    portal.pointer->Watch([&] { ++moves; });

    const ScreenPoint targets[] = {{100, 100}, {1023, 767}, {0, 0}, {512, 300}};
    for (const ScreenPoint target : targets) {
        const int movesBefore = moves;
        desktop.MovePointer(target.x, target.y);
        const auto at = [&] {
            const auto position = portal.pointer->Position();
            return position && position->x == target.x && position->y == target.y;
        };
        EXPECT_TRUE(SpinUntil([&] { return at() && moves > movesBefore; }, 5s))
            << "wanted " << target.x << "," << target.y << ", have "
            << (portal.pointer->Position() ? std::to_string(portal.pointer->Position()->x) + "," +
                                                 std::to_string(portal.pointer->Position()->y)
                                           : "nothing");
        EXPECT_EQ(portal.input->GetCursorPos().x, target.x);
        EXPECT_EQ(portal.input->GetCursorPos().y, target.y);
    }
}

// mutter's portal has no GlobalShortcuts: no stop key and nothing asked; the
// run keys tell that the desktop has none, and what stops a run instead.
TEST(PortalStopKey, IsAbsentWhereTheDesktopHasNoGlobalShortcuts) {
    MutterDesktop desktop;
    JoinDesktop(desktop);
    const std::unique_ptr<StopKey> key = OpenPortalStopKey("F8");
    EXPECT_EQ(key->Grab(), StopKey::GrabResult::Absent);
    EXPECT_FALSE(key->Held());
    EXPECT_EQ(key->DescribeFailure(StopKey::GrabResult::Absent), "");
}

// With KDE's portal backend installed beside GNOME's, the portal offers
// GlobalShortcuts through a backend that does not run here, and fails. The
// desktop answers a grab later: the refusal arrives on the key's descriptor,
// lets go of the key and is told once, with what still stops a run.
TEST(PortalStopKey, ARefusalArrivesLaterAndIsToldOnce) {
    MutterDesktop desktop({"kde"});
    JoinDesktop(desktop);
    const std::unique_ptr<StopKey> key = OpenPortalStopKey("F8");
    ASSERT_EQ(key->Grab(), StopKey::GrabResult::Grabbed);
    EXPECT_TRUE(key->Held());
    pollfd arrived{key->Descriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 20000), 1) << "no answer from the desktop";

    EXPECT_FALSE(key->TakePress());
    EXPECT_FALSE(key->Held());
    EXPECT_EQ(key->TakeLateFailure(), StopKey::GrabResult::Unavailable);
    EXPECT_EQ(key->TakeLateFailure(), std::nullopt);
    EXPECT_EQ(key->DescribeFailure(StopKey::GrabResult::Unavailable),
              "Stop key F8 was not bound by the desktop; Klikomat --stop still stops the run");
    EXPECT_EQ(key->DescribeFailureBriefly(StopKey::GrabResult::Unavailable), "Stop key F8 cannot be used");
}

// The test desktop starts, and stops leaving no process of it behind, also
// when the test process that owns it is killed outright.
TEST(TestDesktop, LeavesNoProcessBehind) {
    const auto start = std::chrono::steady_clock::now();
    auto desktop = std::make_unique<MutterDesktop>();
    const auto started = std::chrono::steady_clock::now();
    const std::string run = desktop->RunDir();
    EXPECT_GE(desktop->Survivors().size(), 6u) << "bus, PipeWire, WirePlumber, mutter and two portals";
    desktop.reset();
    EXPECT_TRUE(SpinUntil([&] { return MutterDesktop::ProcessesWithRuntimeDir(run).empty(); }, 5s));
    const auto stopped = std::chrono::steady_clock::now();
    std::cout << "started in " << std::chrono::duration<double>(started - start).count() << " s, stopped in "
              << std::chrono::duration<double>(stopped - started).count() << " s\n";

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t owner = fork();
    if (owner == 0) {
        // Never back into the test runner, whatever happens here.
        try {
            close(report[0]);
            MutterDesktop orphan;
            const std::string line = orphan.RunDir() + "\n";
            if (write(report[1], line.data(), line.size()) < 0) _exit(1);
            pause();
        } catch (...) {
        }
        _exit(0);
    }
    close(report[1]);
    std::string orphanRun;
    char c = 0;
    while (read(report[0], &c, 1) == 1 && c != '\n') orphanRun += c;
    close(report[0]);
    ASSERT_FALSE(orphanRun.empty());
    EXPECT_GE(MutterDesktop::ProcessesWithRuntimeDir(orphanRun).size(), 6u);
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    EXPECT_TRUE(SpinUntil([&] { return MutterDesktop::ProcessesWithRuntimeDir(orphanRun).empty(); }, 10s));
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(orphanRun).parent_path(), ignored);
}

}  // namespace
}  // namespace klikomat
