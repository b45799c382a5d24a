// Klikomat --play, --stop and the backend choice on private headless
// compositors, the clicks seen by a native Wayland client of our own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys/compositor_bindings.h"
#include "tests/support/child_process.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wayland_click_recorder.h"
#include "tests/support/wayland_compositor.h"
#include "tests/support/wayland_keyboard.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::HeadlessOutput;
using testing::SwayServer;
using testing::TempDir;
using testing::WestonServer;
using Recorder = testing::WaylandClickRecorder;
using Event = testing::ProgramEvent;

std::vector<std::string> Klikomat(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KLIKOMAT_EXECUTABLE);
    return arguments;
}

struct Layout {
    const char* name;
    std::vector<HeadlessOutput> outputs;
    std::vector<Event> events;  // five events, one of each action
};

class PlayerOnSway : public ::testing::TestWithParam<Layout> {};

// Every action lands with the right button and number of presses on its
// pixel, wherever it is in the layout; a move-only event leaves the pointer
// on its pixel. Positions are the layout's logical coordinates, so on an
// output with a scale factor of 2 they count logical pixels.
TEST_P(PlayerOnSway, LandsEveryPressOnItsTaughtPixel) {
    const Layout layout = GetParam();
    SwayServer sway(layout.outputs);
    Recorder recorder(sway.Environment());
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, layout.events);

    ChildProcess player(Klikomat({"--play", file, "--ticks", "5"}), sway.Environment());
    ASSERT_EQ(player.Wait(60s), 0) << player.err;
    const std::string expected = testing::ExpectedButtons(layout.events);
    recorder.WaitForButtons(static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')), 5s);

    EXPECT_EQ(recorder.Buttons(), expected);
    const Event& move = layout.events.back();
    EXPECT_EQ(recorder.LastMotion(), std::to_string(move.x) + "," + std::to_string(move.y));
    std::string executed;
    for (const Event& e : layout.events) executed += "Executing event: " + std::to_string(e.number) + "\n";
    EXPECT_EQ(player.out, executed);
    EXPECT_EQ(player.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PlayerOnSway,
    ::testing::Values(Layout{"OneOutput",
                             {{0, 0, 1024, 768, 1}},
                             {{1, 1023, 767, 1, 1, MouseAction::LeftClick},
                              {2, 0, 0, 1, 1, MouseAction::LeftDoubleClick},
                              {3, 300, 200, 1, 1, MouseAction::RightClick},
                              {4, 439, 427, 1, 1, MouseAction::RightDoubleClick},
                              {6, 17, 766, 1, 1, MouseAction::MoveOnly}}},
                      // The second output is 1024x768 pixels at scale 2: 512x384 in the layout.
                      Layout{"TwoOutputsSideBySide",
                             {{0, 0, 1024, 768, 1}, {1024, 0, 1024, 768, 2}},
                             {{1, 1023, 767, 1, 1, MouseAction::LeftClick},
                              {2, 1024, 0, 1, 1, MouseAction::LeftDoubleClick},
                              {3, 1535, 383, 1, 1, MouseAction::RightClick},
                              {4, 1300, 101, 1, 1, MouseAction::RightDoubleClick},
                              {6, 1501, 7, 1, 1, MouseAction::MoveOnly}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Outputs re-scaled, unplugged and plugged in during a run: each event lands
// on its pixel of the layout as it is when the event plays. Every change
// here moves the layout's right edge, which a stale layout would scale the
// clicks by.
TEST(PlayerOnSwayWhoseLayoutChanges, LandsOnTheTaughtPixelOfTheLayoutAsItIsNow) {
    SwayServer sway({{0, 0, 1024, 768, 1}, {1024, 0, 1024, 768, 2}});
    Recorder recorder(sway.Environment());
    TempDir dir;
    const std::string file = dir.File("program.klk");
    testing::WriteBytes(file, testing::ProgramBytes({{1, 300, 200, 1, 1, MouseAction::LeftClick}}) +
                                  testing::ExtensionBlock({"event.1.wait_ms=200"}));
    ChildProcess player(Klikomat({"--play", file}), sway.Environment());
    ASSERT_TRUE(recorder.WaitForButtons(2, 30s)) << player.err;

    const char* changes[] = {"output HEADLESS-2 scale 1", "output HEADLESS-2 disable", "create_output"};
    for (const char* change : changes) {
        ASSERT_TRUE(sway.Command(change)) << change;
        // Two clicks more once sway has made the change: the second begins
        // after it. (One played while sway makes it may land by either layout.)
        const std::size_t seen = recorder.Records().size();
        ASSERT_TRUE(recorder.WaitForButtons(seen + 4, 30s)) << change << ": " << player.err;
        const std::vector<testing::ButtonRecord> records = recorder.Records();
        for (std::size_t i = seen + 2; i < seen + 4; ++i) {
            EXPECT_EQ(std::to_string(records[i].x) + "," + std::to_string(records[i].y), "300,200")
                << "after " << change << ":\n" << recorder.Buttons();
        }
    }
    ChildProcess stop(Klikomat({"--stop"}), sway.Environment());
    EXPECT_EQ(stop.Wait(10s), 0) << stop.err;
    EXPECT_EQ(player.Wait(10s), 0) << player.err;
}

// Klikomat --stop ends a run in a day-long wait: the player lets go and ends
// with status 0; a second --stop finds nothing to stop.
TEST(StopRequest, EndsThePlayerOfTheSession) {
    SwayServer sway;
    Recorder recorder(sway.Environment());
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{5, 300, 200, 1, 86400, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), sway.Environment());
    ASSERT_TRUE(recorder.WaitForButtons(2, 30s)) << player.err;

    ChildProcess stop(Klikomat({"--stop"}), sway.Environment());
    EXPECT_EQ(stop.Wait(10s), 0) << stop.err;
    EXPECT_EQ(stop.err, "");
    ASSERT_EQ(player.Wait(10s), 0) << player.err;
    EXPECT_EQ(player.out, "Executing event: 5\nEvent Execution Stopped\n");

    ChildProcess again(Klikomat({"--stop"}), sway.Environment());
    EXPECT_EQ(again.Wait(10s), 1);
    EXPECT_EQ(again.err, "Klikomat: no Klikomat is running in this session.\n");
}

// sway has no start/stop key for a program: one chosen is told once, naming
// what to bind instead, and the run waits paused for Klikomat --toggle, which
// with --pause and --resume drives it as a key would.
TEST(RunVerbsOnSway, TheVerbsFromATerminalPauseAndResumeThePlayer) {
    SwayServer sway;
    Recorder recorder(sway.Environment());
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{5, 300, 200, 1, 86400, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file, "--toggle-key", "F9"}), sway.Environment());
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to start\n", 30s)) << player.err;
    EXPECT_EQ(player.err,
              "Start/stop key F9 is not available on this desktop; bind Klikomat --toggle to a key of the desktop "
              "instead\n");
    const auto verb = [&](const char* name) {
        ChildProcess command(Klikomat({name}), sway.Environment());
        EXPECT_EQ(command.Wait(10s), 0) << name << ": " << command.err;
        EXPECT_EQ(command.err, "") << name;
    };
    // Each resume plays the event again at once, its day-long wait cut short.
    verb("--toggle");
    ASSERT_TRUE(recorder.WaitForButtons(2, 30s)) << player.out;
    verb("--pause");
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to resume\n", 30s)) << player.out;
    verb("--resume");
    ASSERT_TRUE(recorder.WaitForButtons(4, 30s)) << player.out;
    verb("--toggle");
    ASSERT_TRUE(player.WaitUntil([&] { return player.out.find("Paused: press F9 to resume\n") !=
                                              player.out.rfind("Paused: press F9 to resume\n"); }, 30s))
        << player.out;
    verb("--stop");
    ASSERT_EQ(player.Wait(10s), 0) << player.err;
    EXPECT_EQ(player.out,
              "Paused: press F9 to start\nResumed\nExecuting event: 5\nPaused: press F9 to resume\nResumed\n"
              "Executing event: 5\nPaused: press F9 to resume\nEvent Execution Stopped\n");
}

// A keyboard of the seat of sway, as the user's: made with the compositor's
// environment, which this process has not joined.
std::unique_ptr<testing::WaylandKeyboard> KeyboardOf(const SwayServer& sway) {
    std::vector<std::pair<std::string, std::optional<std::string>>> kept;
    for (const auto& [name, value] : sway.Environment()) {
        const char* old = getenv(name.c_str());
        kept.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    auto keyboard = std::make_unique<testing::WaylandKeyboard>();
    for (const auto& [name, old] : kept) {
        if (old) {
            setenv(name.c_str(), old->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    return keyboard;
}

// The lines the window's Keys box gives for sway, bound as a user binds them,
// drive the player from the keyboard: F6 starts and pauses it, F7 plays it
// while held (its release bound apart), F8 stops it.
TEST(RunVerbsOnSway, TheKeysBoxsBindLinesDriveThePlayerFromTheKeyboard) {
    SwayServer sway;
    Recorder recorder(sway.Environment());
    std::istringstream lines(SwayBindLines(KLIKOMAT_EXECUTABLE, "", "", ""));
    for (std::string line; std::getline(lines, line);) ASSERT_TRUE(sway.Command(line)) << line;
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{5, 300, 200, 1, 86400, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file, "--toggle-key", "F6"}), sway.Environment());
    ASSERT_TRUE(player.WaitForOutput("Paused: press F6 to start\n", 30s)) << player.err;
    const std::unique_ptr<testing::WaylandKeyboard> keyboard = KeyboardOf(sway);
    constexpr std::uint32_t kF6 = 64, kF7 = 65, kF8 = 66;  // evdev

    // Each resume plays the event again at once, its day-long wait cut short.
    keyboard->Type(kF6);
    ASSERT_TRUE(recorder.WaitForButtons(2, 30s)) << player.out;
    keyboard->Type(kF6);
    ASSERT_TRUE(player.WaitForOutput("Paused: press F6 to resume\n", 30s)) << player.out;
    keyboard->Press(kF7);
    ASSERT_TRUE(recorder.WaitForButtons(4, 30s)) << player.out;
    keyboard->Release(kF7);
    ASSERT_TRUE(player.WaitUntil([&] { return player.out.find("Paused: press F6 to resume\n") !=
                                              player.out.rfind("Paused: press F6 to resume\n"); }, 30s))
        << player.out;
    keyboard->Type(kF8);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    EXPECT_EQ(player.out,
              "Paused: press F6 to start\nResumed\nExecuting event: 5\nPaused: press F6 to resume\nResumed\n"
              "Executing event: 5\nPaused: press F6 to resume\nEvent Execution Stopped\n");
}

// sway has no stop key for a program: a key chosen with --stop-key is told
// once at the start, naming it and what stops the run instead, and the run
// goes on until Klikomat --stop; without --stop-key nothing is said.
TEST(StopKeyOnSway, AChosenKeyIsToldOnceAsNotAvailableAndTheRunGoesOn) {
    SwayServer sway;
    Recorder recorder(sway.Environment());
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{5, 300, 200, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file, "--stop-key", "Pause"}), sway.Environment());
    ASSERT_TRUE(recorder.WaitForButtons(4, 30s)) << player.err;
    ChildProcess stop(Klikomat({"--stop"}), sway.Environment());
    EXPECT_EQ(stop.Wait(10s), 0) << stop.err;
    ASSERT_EQ(player.Wait(10s), 0) << player.err;
    EXPECT_EQ(player.err,
              "Stop key Pause is not available on this desktop; stop the run with Klikomat --stop, bound to a key of "
              "the desktop, or with Ctrl-C\n");
    EXPECT_TRUE(player.out.starts_with("Executing event: 5\nExecuting event: 5\n")) << player.out;
}

// A player of another session (another compositor) is out of reach.
TEST(StopRequest, LeavesOtherSessionsAlone) {
    SwayServer sway;
    SwayServer other;
    Recorder recorder(sway.Environment());
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{5, 300, 200, 1, 86400, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), sway.Environment());
    ASSERT_TRUE(recorder.WaitForButtons(2, 30s)) << player.err;
    ChildProcess stop(Klikomat({"--stop"}), other.Environment());
    EXPECT_EQ(stop.Wait(10s), 1);
    EXPECT_FALSE(player.Wait(300ms).has_value());
}

TEST(BackendChoice, WlrootsOnSway) {
    SwayServer sway;
    ChildProcess info(Klikomat({"--backend-info"}), sway.Environment());
    ASSERT_EQ(info.Wait(10s), 0) << info.err;
    EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "Backend: wlroots");

    // x11 asked for on a Wayland session without an X display: what --play
    // would say, with status 1.
    ChildProcess forced(Klikomat({"--backend-info", "--backend", "x11"}), sway.Environment());
    EXPECT_EQ(forced.Wait(10s), 1) << forced.out;
    EXPECT_EQ(forced.err, "Klikomat: cannot open display (DISPLAY is not set)\n");
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
};

class RefusalOnWeston : public ::testing::TestWithParam<RefusalCase> {};

// A compositor offering neither the virtual pointer nor a usable portal gets
// one sentence naming what is missing and status 1, before any window opens
// and before any input.
TEST_P(RefusalOnWeston, SaysWhatIsMissingAndExitsWithOne) {
    WestonServer weston;
    TempDir dir;
    std::vector<std::string> arguments = GetParam().arguments;
    for (auto& argument : arguments) {
        if (argument == "FILE") argument = testing::WriteProgramFile(dir, {{1, 10, 10, 1, 1, MouseAction::LeftClick}});
    }
    ChildProcess klikomat(Klikomat(arguments), weston.Environment());
    ASSERT_EQ(klikomat.Wait(30s), 1) << klikomat.err;
    EXPECT_EQ(klikomat.out, "");
    EXPECT_EQ(klikomat.err, "Klikomat: the Wayland compositor at WAYLAND_DISPLAY=" + weston.display() +
                                " offers neither the zwlr_virtual_pointer_manager_v1 protocol nor a remote desktop "
                                "portal that Klikomat can use, so Klikomat cannot move the pointer or press its "
                                "buttons there.\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, RefusalOnWeston,
                         ::testing::Values(RefusalCase{"Window", {}}, RefusalCase{"Play", {"--play", "FILE"}},
                                           RefusalCase{"BackendInfo", {"--backend-info"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackendChoice, WlrootsAskedForOnWestonNamesTheProtocol) {
    WestonServer weston;
    ChildProcess klikomat(Klikomat({"--backend", "wlroots"}), weston.Environment());
    ASSERT_EQ(klikomat.Wait(30s), 1);
    EXPECT_EQ(klikomat.err, "Klikomat: the Wayland compositor at WAYLAND_DISPLAY=" + weston.display() +
                                " does not offer the zwlr_virtual_pointer_manager_v1 protocol that --backend "
                                "wlroots needs.\n");
}

}  // namespace
}  // namespace klikomat
