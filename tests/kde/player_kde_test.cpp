// Klikomat --play on a private KDE Plasma desktop, through the remote-desktop
// portal: where the clicks and the wheel land, and the stop key bound through
// the desktop's shortcuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/kde_desktop.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xdg_click_recorder.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::KdeDesktop;
using testing::TempDir;
using Event = testing::ProgramEvent;

std::vector<std::string> Klikomat(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KLIKOMAT_EXECUTABLE);
    return arguments;
}

// The recorder's wheel lines as "scroll X,Y DOWN RIGHT" with the distances
// and the notches counted discretely ("scroll 400,300 45 0 steps 0 0").
std::string Scrolls(const std::string& output) {
    std::string text;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, stepsDown, stepsRight, x, y, source;
        double down = 0;
        double right = 0;
        words >> kind >> stepsDown >> stepsRight >> x >> y >> source >> down >> right;
        if (kind != "scroll") continue;
        std::ostringstream shown;
        shown << "scroll " << x << "," << y << " " << down << " " << right << " steps " << stepsDown << " "
              << stepsRight << "\n";
        text += shown.str();
    }
    return text;
}

// The names of the processes still running on the desktop.
std::vector<std::string> ProcessNames(const KdeDesktop& desktop) {
    std::vector<std::string> names;
    for (pid_t pid : desktop.Survivors()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

// The desktop asks nobody before a host program's session: every action lands
// on its taught pixel of a native Wayland window at once, the edges included,
// and nothing is said to wait for.
TEST(PlayerOnKde, ClicksItsTaughtPixelsWithoutAsking) {
    const std::vector<Event> events = {
        {1, 300, 200, 1, 1, MouseAction::LeftClick},
        {2, 1023, 767, 1, 1, MouseAction::RightClick},
        {3, 17, 401, 1, 1, MouseAction::LeftDoubleClick},
        {4, 0, 0, 1, 1, MouseAction::RightDoubleClick},
    };
    const std::string expected = testing::ExpectedButtons(events);
    KdeDesktop desktop;
    ChildProcess info(Klikomat({"--backend-info"}), desktop.Environment());
    ASSERT_EQ(info.Wait(20s), 0) << info.err;
    EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "Backend: portal");

    auto recorder =
        testing::StartXdgClickRecorder(desktop, static_cast<int>(std::count(expected.begin(), expected.end(), '\n')));
    TempDir dir;
    ChildProcess player(Klikomat({"--play", testing::WriteProgramFile(dir, events), "--rounds", "1"}),
                        desktop.Environment());
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    ASSERT_TRUE(recorder->Wait(10s).has_value()) << recorder->out;
    EXPECT_EQ(testing::RecordedButtons(recorder->out), expected);
    EXPECT_EQ(player.out,
              "Executing event: 1\nExecuting event: 2\n"
              "Executing event: 3\nExecuting event: 4\nEvent Execution Stopped\n");
    EXPECT_EQ(player.err, "");
}

// KDE's portal turns discrete steps into a plain axis value of one per notch;
// a notch must scroll as far as a wheel's (15), each way, at its pixel.
TEST(PlayerOnKde, EachNotchScrollsAsFarAsAWheelNotch) {
    const std::vector<Event> events = {
        {1, 400, 300, 1, 1, MouseAction::MoveOnly},
        {2, 401, 301, 1, 1, MouseAction::MoveOnly},
        {3, 402, 302, 1, 1, MouseAction::MoveOnly},
        {4, 403, 303, 1, 1, MouseAction::MoveOnly},
    };
    const std::vector<std::string> settings = {
        "event.1.action=scroll-down",  "event.1.notches=3", "event.1.wait_ms=100", "event.2.action=scroll-up",
        "event.2.wait_ms=100",         "event.3.action=scroll-right", "event.3.wait_ms=100",
        "event.4.action=scroll-left",  "event.4.notches=2", "event.4.wait_ms=100",
    };
    KdeDesktop desktop;
    auto recorder = testing::StartXdgClickRecorder(desktop);
    TempDir dir;
    const std::string file = dir.File("program.klk");
    testing::WriteBytes(file, testing::ProgramBytes(events) + testing::ExtensionBlock(settings));

    ChildProcess player(Klikomat({"--play", file, "--rounds", "1"}), desktop.Environment());
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    const std::string expected =
        "scroll 400,300 45 0 steps 0 0\nscroll 401,301 -15 0 steps 0 0\n"
        "scroll 402,302 0 15 steps 0 0\nscroll 403,303 0 -30 steps 0 0\n";
    EXPECT_TRUE(recorder->WaitUntil([&] { return Scrolls(recorder->out) == expected; }, 10s))
        << Scrolls(recorder->out) << recorder->out;
}

// F8 pressed on the desktop, in whichever program has the keyboard, stops the
// run: the shortcut is offered when the session is made, which is where
// Plasma 5.27 takes it, and never bound by the call that opens System
// Settings there.
TEST(PlayerOnKde, TheStopKeyPressedOnTheDesktopStopsTheRunWithoutOpeningSettings) {
    KdeDesktop desktop;
    auto recorder = testing::StartXdgClickRecorder(desktop);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 600, 500, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(recorder->WaitUntil([&] { return testing::RecordedButtons(recorder->out) != ""; }, 20s))
        << player.out << player.err;
    // Bound once the portal has listed the session's shortcuts.
    ASSERT_TRUE(player.WaitUntil([&] { return desktop.Log("portal-kde").find("ListShortcuts called") != std::string::npos; },
                                 20s))
        << desktop.Log("portal-kde");

    // Pressed again should the press come before the shortcut is watched, as
    // a user would.
    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
        desktop.Devices().Tap(KdeDesktop::kF8);
        status = player.Wait(5s);
    }
    ASSERT_EQ(status, 0) << player.out << player.err;
    EXPECT_TRUE(player.out.ends_with("Event Execution Stopped\n")) << player.out;
    EXPECT_EQ(player.err, "");

    const std::string log = desktop.Log("portal-kde");
    const std::size_t created = log.find("GlobalShortcuts: CreateSession called");
    ASSERT_NE(created, std::string::npos) << log;
    EXPECT_NE(log.find("\"shortcuts\"", created), std::string::npos) << "the shortcut was not offered:\n" << log;
    EXPECT_EQ(log.find("BindShortcuts called"), std::string::npos) << log;
    for (const std::string& name : ProcessNames(desktop)) {
        EXPECT_TRUE(name.find("systemsettings") == std::string::npos && name.find("kcmshell") == std::string::npos)
            << name;
    }
}

}  // namespace
}  // namespace klikomat
