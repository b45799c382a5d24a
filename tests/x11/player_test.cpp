// Klikomat --play on a private Xvfb, its clicks seen by a window of our own.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/click_recorder.h"
#include "tests/support/keyboard.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ButtonRecord;
using testing::ChildProcess;
using testing::ClickRecorder;
using testing::Keyboard;
using testing::KeyHolder;
using testing::TempDir;
using testing::WriteBytes;
using testing::XvfbServer;

using Event = testing::ProgramEvent;

// A saved program holding these events; every other event is a disabled move.
std::string WriteProgram(const TempDir& dir, const std::vector<Event>& events) {
    return testing::WriteProgramFile(dir, events);
}

std::vector<std::string> Play(const std::string& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {KLIKOMAT_EXECUTABLE, "--play", file};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// The presses and releases one event's action makes, at its pixel.
void AddExpectedButtons(const Event& e, std::vector<ButtonRecord>& expected) {
    const auto action = static_cast<MouseAction>(e.action);
    if (action == MouseAction::MoveOnly) return;
    const unsigned button = (action == MouseAction::LeftClick || action == MouseAction::LeftDoubleClick) ? 1 : 3;
    const int clicks = (action == MouseAction::LeftDoubleClick || action == MouseAction::RightDoubleClick) ? 2 : 1;
    for (int i = 0; i < clicks; ++i) {
        expected.push_back({true, button, e.x, e.y, 0, {}});
        expected.push_back({false, button, e.x, e.y, 0, {}});
    }
}

std::string Describe(const std::vector<ButtonRecord>& records) {
    std::string text;
    for (const auto& r : records) {
        text += (r.press ? "press " : "release ") + std::to_string(r.button) + " at " + std::to_string(r.x) + "," +
                std::to_string(r.y) + "\n";
    }
    return text;
}

struct Screen {
    int width, height;
};

class PlayerOnScreen : public ::testing::TestWithParam<Screen> {};

// Every action, at the corners, the middle and odd pixels of the screen, lands
// with the right button and the right number of presses on its taught pixel;
// a move-only event leaves the pointer on its pixel.
TEST_P(PlayerOnScreen, LandsEveryPressOnItsTaughtPixel) {
    const Screen screen = GetParam();
    const int w = screen.width;
    const int h = screen.height;
    const std::vector<Event> events = {
        {1, w - 1, h - 1, 1, 1, MouseAction::LeftClick},
        {2, w / 2 + 1, 1, 1, 1, MouseAction::LeftDoubleClick},
        {3, 0, 0, 1, 1, MouseAction::RightClick},
        {4, w * 3 / 7, h * 5 / 9, 1, 1, MouseAction::RightDoubleClick},
        {6, 17, h - 2, 1, 1, MouseAction::MoveOnly},
    };
    TempDir dir;
    XvfbServer server(w, h);
    ClickRecorder recorder(server.display());

    ChildProcess player(Play(WriteProgram(dir, events), {"--ticks", "5"}), {{"DISPLAY", server.display()}});
    ASSERT_EQ(player.Wait(60s), 0) << player.err;
    recorder.Sync();

    std::vector<ButtonRecord> expected;
    for (const Event& e : events) AddExpectedButtons(e, expected);
    EXPECT_EQ(Describe(recorder.records), Describe(expected));
    const auto pointer = recorder.QueryPointer();
    EXPECT_EQ(pointer.x, 17);
    EXPECT_EQ(pointer.y, h - 2);
    EXPECT_EQ(pointer.mask & (Button1Mask | Button3Mask), 0u);
    EXPECT_EQ(player.out,
              "Executing event: 1\nExecuting event: 2\nExecuting event: 3\nExecuting event: 4\nExecuting event: 6\n");
    EXPECT_EQ(player.err, "");
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayerOnScreen, ::testing::Values(Screen{1366, 768}, Screen{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

bool Balanced(const std::vector<ButtonRecord>& records) {
    int held[6] = {};
    for (const auto& r : records) held[r.button] += r.press ? 1 : -1;
    for (int count : held) {
        if (count != 0) return false;
    }
    return true;
}

struct StopCase {
    const char* name;
    int signal;  // 0: the stop key instead
    MouseAction action;
    bool atFirstPress;  // stop as soon as the first press arrives, inside the burst
    bool locksOn = false;  // Caps Lock and Num Lock on when the key is pressed
};

class PlayerStop : public ::testing::TestWithParam<StopCase> {};

// A stop signal or the stop key ends the player with status 0 and the stopped
// status, during a day-long wait as well as in the middle of a burst, and no
// button is left held down.
TEST_P(PlayerStop, EndsAtOnceWithNoButtonHeld) {
    const StopCase stop = GetParam();
    TempDir dir;
    XvfbServer server(1024, 768);
    ClickRecorder recorder(server.display());
    ChildProcess player(Play(WriteProgram(dir, {{5, 300, 200, 1, 86400, stop.action}})),
                        {{"DISPLAY", server.display()}});

    const bool twice = stop.action == MouseAction::LeftDoubleClick || stop.action == MouseAction::RightDoubleClick;
    const std::size_t seen = stop.atFirstPress ? 1 : (twice ? 4 : 2);
    Keyboard keyboard(server.display());
    if (stop.locksOn) {
        keyboard.Tap("Caps_Lock");
        keyboard.Tap("Num_Lock");
    }
    ASSERT_TRUE(recorder.WaitUntil([&](const auto& r) { return r.size() >= seen; }, 30s))
        << Describe(recorder.records);
    if (stop.signal != 0) {
        player.Signal(stop.signal);
    } else {
        keyboard.Tap("F8");
    }
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    recorder.Sync();

    EXPECT_EQ(player.out, "Executing event: 5\nEvent Execution Stopped\n");
    EXPECT_EQ(player.err, "");
    EXPECT_EQ(recorder.HeldButtons(), 0u);
    EXPECT_TRUE(Balanced(recorder.records)) << Describe(recorder.records);
    ASSERT_FALSE(recorder.records.empty());
    EXPECT_FALSE(recorder.records.back().press) << Describe(recorder.records);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, PlayerStop,
    ::testing::Values(StopCase{"SigintDuringLongWait", SIGINT, MouseAction::LeftClick, false},
                      StopCase{"SigtermDuringLongWait", SIGTERM, MouseAction::RightClick, false},
                      StopCase{"SigintInsideLeftDoubleClick", SIGINT, MouseAction::LeftDoubleClick, true},
                      StopCase{"SigtermInsideRightDoubleClick", SIGTERM, MouseAction::RightDoubleClick, true},
                      StopCase{"StopKeyDuringLongWait", 0, MouseAction::LeftClick, false},
                      StopCase{"StopKeyInsideRightDoubleClick", 0, MouseAction::RightDoubleClick, true},
                      StopCase{"StopKeyWithCapsAndNumLockOn", 0, MouseAction::LeftClick, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The X server going away in the middle of a day-long wait ends the player at
// once with status 1, not at the next event a day later.
TEST(Player, LosingTheDisplayDuringALongWaitEndsWithOne) {
    TempDir dir;
    XvfbServer server(1024, 768);
    // Closed before the server goes: its connection would end this process.
    std::optional<ClickRecorder> recorder(std::in_place, server.display());
    ChildProcess player(Play(WriteProgram(dir, {{5, 300, 200, 1, 86400, MouseAction::LeftClick}})),
                        {{"DISPLAY", server.display()}});
    ASSERT_TRUE(player.WaitForOutput("Executing event: 5\n", 30s)) << player.err;
    // The status comes before the click: the server goes once the click is
    // over (its press and release seen), in the day-long wait.
    ASSERT_TRUE(recorder->WaitUntil([](const auto& r) { return r.size() >= 2; }, 30s))
        << Describe(recorder->records);
    recorder.reset();
    server.Stop();
    ASSERT_EQ(player.Wait(30s), 1) << player.err;
    EXPECT_EQ(player.err, "Klikomat: lost the display\n");
    EXPECT_EQ(player.out, "Executing event: 5\n");
}

// What every client is sent (a keyboard mapping change) is taken in during
// the wait, which goes on until the player is stopped.
TEST(Player, WhatTheDisplaySendsDoesNotEndTheWait) {
    TempDir dir;
    XvfbServer server(1024, 768);
    ChildProcess player(Play(WriteProgram(dir, {{5, 300, 200, 1, 86400, MouseAction::LeftClick}})),
                        {{"DISPLAY", server.display()}});
    ASSERT_TRUE(player.WaitForOutput("Executing event: 5\n", 30s)) << player.err;

    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perCode = 0;
    KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(last), 1, &perCode);
    // Set as it was: only the notice sent to every client matters.
    XChangeKeyboardMapping(display, last, perCode, keysyms, 1);
    XFree(keysyms);
    XSync(display, False);
    XCloseDisplay(display);

    EXPECT_FALSE(player.Wait(500ms).has_value()) << player.err;
    player.Signal(SIGINT);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    EXPECT_EQ(player.out, "Executing event: 5\nEvent Execution Stopped\n");
    EXPECT_EQ(player.err, "");
}

// --stop-key chooses the key: F8 then leaves the run going, the chosen key
// stops it.
TEST(PlayerStopKey, AnotherKeyCanBeChosen) {
    TempDir dir;
    XvfbServer server(1024, 768);
    ClickRecorder recorder(server.display());
    Keyboard keyboard(server.display());
    ChildProcess player(Play(WriteProgram(dir, {{1, 300, 200, 1, 1, MouseAction::LeftClick}}), {"--stop-key", "Pause"}),
                        {{"DISPLAY", server.display()}});
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() >= 2; }, 30s));
    keyboard.Tap("F8");
    EXPECT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() >= 4; }, 30s)) << "F8 stopped the run";
    keyboard.Tap("Pause");
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    EXPECT_TRUE(player.out.ends_with("Executing event: 1\nEvent Execution Stopped\n")) << player.out;
    EXPECT_EQ(player.err, "");
}

struct KeyProblemCase {
    const char* name;
    std::string key;
    bool heldByAnother;
    std::string message;
};

class PlayerStopKeyProblem : public ::testing::TestWithParam<KeyProblemCase> {};

// A stop key that cannot be had is said once on the error stream, and the run
// goes on until it is stopped another way.
TEST_P(PlayerStopKeyProblem, IsSaidOnceAndTheRunGoesOn) {
    const KeyProblemCase problem = GetParam();
    TempDir dir;
    XvfbServer server(1024, 768);
    ClickRecorder recorder(server.display());
    std::unique_ptr<KeyHolder> holder;
    if (problem.heldByAnother) holder = std::make_unique<KeyHolder>(server.display(), problem.key);
    // F8 is the default: no option for it.
    const std::vector<std::string> option = problem.key == "F8" ? std::vector<std::string>{}
                                                                : std::vector<std::string>{"--stop-key", problem.key};
    ChildProcess player(Play(WriteProgram(dir, {{1, 300, 200, 1, 1, MouseAction::LeftClick}}), option),
                        {{"DISPLAY", server.display()}});
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() >= 2; }, 30s));
    if (holder) {
        Keyboard(server.display()).Tap(problem.key);
        EXPECT_EQ(holder->Presses(), 1);
    }
    EXPECT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() >= 4; }, 30s)) << "the run did not go on";
    player.Signal(SIGINT);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    EXPECT_EQ(player.err, problem.message);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, PlayerStopKeyProblem,
    ::testing::Values(
        KeyProblemCase{"TakenByAnotherProgram", "F8", true, "Stop key F8 is taken by another program\n"},
        KeyProblemCase{"OnNoKeyOfTheKeyboard", "Greek_alpha", false,
                       "Stop key Greek_alpha is on no key of this keyboard\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A playing run has loaded none of the window's libraries.
TEST(PlayerLibraries, APlayingRunMapsNoToolkitLibrary) {
    TempDir dir;
    XvfbServer server(1024, 768);
    ClickRecorder recorder(server.display());
    ChildProcess player(Play(WriteProgram(dir, {{1, 300, 200, 1, 86400, MouseAction::LeftClick}})),
                        {{"DISPLAY", server.display()}});
    ASSERT_TRUE(recorder.WaitUntil([&](const auto& r) { return r.size() >= 2; }, 30s));

    std::ifstream maps("/proc/" + std::to_string(player.pid()) + "/maps");
    std::string mapped;
    std::string toolkit;
    for (std::string line; std::getline(maps, line);) {
        mapped += line;
        for (const char* name : {"libwx_", "libgtk", "libgdk", "klikomat-window"}) {
            if (line.find(name) != std::string::npos) toolkit += line + '\n';
        }
    }
    EXPECT_NE(mapped.find("libX11"), std::string::npos);
    EXPECT_EQ(toolkit, "");
    player.Signal(SIGINT);
    EXPECT_EQ(player.Wait(30s), 0) << player.err;
}

struct ClosedStreamCase {
    const char* name;
    std::string closing;  // the shell's redirections
    std::string out;
};

class PlayerWithAClosedStream : public ::testing::TestWithParam<ClosedStreamCase> {};

// A standard stream closed by the caller is not taken by the display's
// connection: the run plays its clicks and ends at its tick count.
TEST_P(PlayerWithAClosedStream, PlaysAsWithEveryStreamOpen) {
    const ClosedStreamCase closed = GetParam();
    const std::vector<Event> events = {{1, 300, 200, 1, 1, MouseAction::LeftClick},
                                       {2, 40, 50, 1, 1, MouseAction::RightClick}};
    TempDir dir;
    XvfbServer server(800, 600);
    ClickRecorder recorder(server.display());
    std::vector<std::string> command = {"sh", "-c", "exec \"$0\" \"$@\" " + closed.closing};
    const std::vector<std::string> play = Play(WriteProgram(dir, events), {"--ticks", "2"});
    command.insert(command.end(), play.begin(), play.end());
    ChildProcess player(command, {{"DISPLAY", server.display()}});
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    recorder.Sync();
    std::vector<ButtonRecord> expected;
    for (const Event& e : events) AddExpectedButtons(e, expected);
    EXPECT_EQ(Describe(recorder.records), Describe(expected));
    EXPECT_EQ(player.out, closed.out);
    EXPECT_EQ(player.err, "");
}

const std::string kTwoEvents = "Executing event: 1\nExecuting event: 2\n";

INSTANTIATE_TEST_SUITE_P(Streams, PlayerWithAClosedStream,
                         ::testing::Values(ClosedStreamCase{"Input", "<&-", kTwoEvents},
                                           ClosedStreamCase{"Output", ">&-", ""},
                                           ClosedStreamCase{"Error", "2>&-", kTwoEvents},
                                           ClosedStreamCase{"All", "<&- >&- 2>&-", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a folder for its stop socket the run goes on, after saying once
// that Klikomat --stop cannot reach it.
TEST(Player, SaysOnceThatKlikomatStopCannotReachIt) {
    const std::vector<Event> events = {{1, 300, 200, 1, 1, MouseAction::LeftClick},
                                       {2, 40, 50, 1, 1, MouseAction::RightClick}};
    TempDir dir;
    // A file where the sockets' folder should be.
    TempDir runtime;
    WriteBytes(runtime.File("klikomat"), "");
    XvfbServer server(800, 600);
    ClickRecorder recorder(server.display());
    ChildProcess player(Play(WriteProgram(dir, events), {"--ticks", "2"}),
                        {{"DISPLAY", server.display()}, {"XDG_RUNTIME_DIR", runtime.path().string()}});
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    recorder.Sync();
    std::vector<ButtonRecord> expected;
    for (const Event& e : events) AddExpectedButtons(e, expected);
    EXPECT_EQ(Describe(recorder.records), Describe(expected));
    EXPECT_EQ(player.out, "Executing event: 1\nExecuting event: 2\n");
    EXPECT_EQ(player.err,
              "Klikomat: Klikomat --stop cannot reach this Klikomat: " + runtime.File("klikomat") +
                  " is not a folder of this user's alone.\n");
}

struct RefusalCase {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> serverOptions;
    std::string display;  // empty: the private server's
    std::string message;
};

class PlayerRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Whatever stops a run from starting is said on the error stream, with status
// 1, before any input reaches the screen.
TEST_P(PlayerRefusal, SaysWhyAndExitsWithOne) {
    const RefusalCase refusal = GetParam();
    TempDir dir;
    XvfbServer server(800, 600, refusal.serverOptions);
    ClickRecorder recorder(server.display());
    ChildProcess player(Play(WriteProgram(dir, refusal.events)),
                        {{"DISPLAY", refusal.display.empty() ? server.display() : refusal.display}});
    ASSERT_EQ(player.Wait(30s), 1) << player.err;
    recorder.Sync();
    EXPECT_EQ(player.err, refusal.message);
    EXPECT_EQ(player.out, "");
    EXPECT_TRUE(recorder.records.empty()) << Describe(recorder.records);
}

const Event kGoodClick{1, 10, 10, 1, 1, MouseAction::LeftClick};

INSTANTIATE_TEST_SUITE_P(
    Refusals, PlayerRefusal,
    ::testing::Values(
        RefusalCase{"NoDisplay", {kGoodClick}, {}, ":65000", "Klikomat: cannot open display :65000\n"},
        RefusalCase{"NoXtest",
                    {kGoodClick},
                    {"-extension", "XTEST"},
                    "",
                    "Klikomat: the X server does not offer the XTEST extension, which Klikomat needs to press mouse "
                    "buttons\n"},
        RefusalCase{"NoEventEnabled",
                    {{1, 10, 10, 0, 0, MouseAction::LeftClick}},
                    {},
                    "",
                    "Klikomat: No events are enabled!\n"},
        RefusalCase{"EnabledZeroWait",
                    {kGoodClick, {7, 10, 10, 1, 0, MouseAction::RightClick}},
                    {},
                    "",
                    "Klikomat: One or more enabled events have a delay of 0 seconds.\nKlikomat: Please either disable "
                    "the Event or change the delay.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnreachableCase {
    const char* name;
    std::vector<std::string> serverOptions;
    std::string display;  // empty: the private server's; "-": DISPLAY not set
};

class BackendInfoUnreachable : public ::testing::TestWithParam<UnreachableCase> {};

// Where --play cannot reach the pointer, --backend-info says the same, with
// the same status, and clicks nothing.
TEST_P(BackendInfoUnreachable, SaysWhatPlayWouldSay) {
    const UnreachableCase unreachable = GetParam();
    TempDir dir;
    XvfbServer server(800, 600, unreachable.serverOptions);
    ClickRecorder recorder(server.display());
    testing::ChildOptions options;
    options.removed = {"WAYLAND_DISPLAY"};
    ChildProcess::Environment environment;
    if (unreachable.display == "-") {
        options.removed.push_back("DISPLAY");
    } else {
        environment = {{"DISPLAY", unreachable.display.empty() ? server.display() : unreachable.display}};
    }
    ChildProcess play(Play(WriteProgram(dir, {kGoodClick})), environment, options);
    ASSERT_EQ(play.Wait(30s), 1) << play.err;
    ChildProcess info({KLIKOMAT_EXECUTABLE, "--backend-info"}, environment, options);
    ASSERT_EQ(info.Wait(30s), 1) << info.out;
    EXPECT_EQ(info.err, play.err);
    EXPECT_NE(info.err, "");
    EXPECT_EQ(info.out, "");
    recorder.Sync();
    EXPECT_TRUE(recorder.records.empty()) << Describe(recorder.records);
}

INSTANTIATE_TEST_SUITE_P(Sessions, BackendInfoUnreachable,
                         ::testing::Values(UnreachableCase{"NoXtest", {"-extension", "XTEST"}, ""},
                                           UnreachableCase{"NoServer", {}, ":65000"},
                                           UnreachableCase{"NoDisplaySet", {}, "-"}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a server that has XTEST it names the backend and exits with 0; output
// that cannot be written makes it 1.
TEST(BackendInfo, NamesXtestAndSaysWhenItCannotWrite) {
    XvfbServer server(800, 600);
    testing::ChildOptions options;
    options.removed = {"WAYLAND_DISPLAY"};
    ChildProcess info({KLIKOMAT_EXECUTABLE, "--backend-info"}, {{"DISPLAY", server.display()}}, options);
    ASSERT_EQ(info.Wait(30s), 0) << info.err;
    EXPECT_EQ(info.out, "Backend: x11\nWhy: an X11 session (DISPLAY=" + server.display() +
                            ", no WAYLAND_DISPLAY): clicks go through XTest.\n");

    ChildProcess full({"sh", "-c", "exec \"$0\" --backend-info >/dev/full", KLIKOMAT_EXECUTABLE},
                      {{"DISPLAY", server.display()}}, options);
    ASSERT_EQ(full.Wait(30s), 1);
    EXPECT_EQ(full.err, "Klikomat: cannot write the output: No space left on device\n");
}

}  // namespace
}  // namespace klikomat
