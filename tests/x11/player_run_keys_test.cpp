// Klikomat --play with a start/stop key, a hold key and the verbs from a
// terminal, on a private Xvfb, its clicks seen by a window of our own.
#include <gtest/gtest.h>

#include <cstddef>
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
using testing::XvfbServer;

using Event = testing::ProgramEvent;

// A click every second, at 300, 200.
const std::vector<Event> kClicking = {{1, 300, 200, 1, 1, MouseAction::LeftClick}};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::size_t LeftPresses(const std::vector<ButtonRecord>& records) {
    std::size_t presses = 0;
    for (const ButtonRecord& r : records) presses += r.press && r.button == 1 ? 1 : 0;
    return presses;
}

class RunKeysTest : public ::testing::Test {
protected:
    ChildProcess Play(const std::vector<Event>& events, std::vector<std::string> options,
                      const std::string& block = "") {
        const std::string file = dir.File("program.klk");
        testing::WriteBytes(file, testing::ProgramBytes(events) + block);
        std::vector<std::string> arguments = {KLIKOMAT_EXECUTABLE, "--play", file};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return ChildProcess(arguments, {{"DISPLAY", server.display()}});
    }
    // Klikomat --toggle, --pause, --resume or --stop from a terminal; its status.
    int Verb(const std::string& verb) {
        ChildProcess command({KLIKOMAT_EXECUTABLE, verb}, {{"DISPLAY", server.display()}});
        const std::optional<int> status = command.Wait(30s);
        EXPECT_EQ(command.err, "") << verb;
        return status.value_or(-1);
    }
    // A paused run clicks no more: a run that went on would click within its
    // one-second wait. The pause is said as it is taken, and a click it cut
    // short lets go of its button right after: that release is waited for.
    void ExpectNoMoreClicks(const ChildProcess& player) {
        EXPECT_TRUE(recorder.WaitUntil(
            [](const std::vector<ButtonRecord>& records) {
                std::size_t presses = 0;
                std::size_t releases = 0;
                for (const ButtonRecord& r : records) ++(r.press ? presses : releases);
                return presses == releases;
            },
            30s))
            << "a button stayed down after: " << player.out;
        recorder.Sync();
        const std::size_t seen = recorder.records.size();
        EXPECT_EQ(recorder.HeldButtons(), 0u);
        EXPECT_FALSE(recorder.WaitUntil([&](const auto& r) { return r.size() > seen; }, 2500ms))
            << "clicks went on after: " << player.out;
    }
    bool WaitForLines(ChildProcess& player, const std::string& line, std::size_t count) {
        return player.WaitUntil([&] { return Count(player.out, line) >= count; }, 30s);
    }

    TempDir dir;
    XvfbServer server{1024, 768};
    ClickRecorder recorder{server.display()};
    Keyboard keyboard{server.display()};
};

// The start/stop key starts a run that waits for it, pauses it and, as
// Klikomat --toggle does, resumes it; Klikomat --stop ends it.
TEST_F(RunKeysTest, TheStartStopKeyStartsPausesAndResumes) {
    ChildProcess player = Play(kClicking, {"--toggle-key", "F9"});
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to start\n", 30s)) << player.err;
    recorder.Sync();
    EXPECT_TRUE(recorder.records.empty());

    keyboard.Tap("F9");
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return LeftPresses(r) >= 2; }, 30s)) << player.out;
    keyboard.Tap("F9");
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to resume\n", 30s)) << player.out;
    ExpectNoMoreClicks(player);

    const std::size_t before = LeftPresses(recorder.records);
    EXPECT_EQ(Verb("--toggle"), 0);
    ASSERT_TRUE(recorder.WaitUntil([&](const auto& r) { return LeftPresses(r) > before; }, 30s)) << player.out;
    EXPECT_EQ(Verb("--stop"), 0);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    EXPECT_EQ(Count(player.out, "Resumed\n"), 2u) << player.out;
    EXPECT_TRUE(player.out.ends_with("Event Execution Stopped\n")) << player.out;
    EXPECT_EQ(player.err, "");
}

// The hold key plays while held and pauses at its release: with the server's
// autorepeat on, one hold is one resume and one pause.
TEST_F(RunKeysTest, TheHoldKeyPlaysOnlyWhileHeld) {
    keyboard.RepeatFast();
    ChildProcess player = Play(kClicking, {"--hold-key", "F10"});
    ASSERT_TRUE(player.WaitForOutput("Paused: hold F10 to play\n", 30s)) << player.err;
    keyboard.Press("F10");
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return LeftPresses(r) >= 2; }, 30s)) << player.out;
    keyboard.Release("F10");
    ASSERT_TRUE(WaitForLines(player, "Paused: hold F10 to play\n", 2)) << player.out;
    ExpectNoMoreClicks(player);
    EXPECT_EQ(Count(player.out, "Resumed\n"), 1u) << player.out;
    EXPECT_EQ(Count(player.out, "Paused"), 2u) << player.out;

    keyboard.Tap("F8");
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    EXPECT_EQ(player.err, "");
}

// A mouse button serves as a start/stop key as a key does.
TEST_F(RunKeysTest, AMouseButtonTogglesAsAKeyDoes) {
    ChildProcess player = Play(kClicking, {"--toggle-key", "Button8"});
    ASSERT_TRUE(player.WaitForOutput("Paused: press Button8 to start\n", 30s)) << player.err;
    keyboard.TapButton(8);
    // Not while the run's click holds its button: the window it pressed in
    // then has the pointer, the back button's press included.
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() >= 2 && !r.back().press; }, 30s))
        << player.out;
    keyboard.TapButton(8);
    ASSERT_TRUE(player.WaitForOutput("Paused: press Button8 to resume\n", 30s)) << player.out;
    ExpectNoMoreClicks(player);
    EXPECT_EQ(Verb("--stop"), 0);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    EXPECT_EQ(player.err, "");
}

// A pause in the middle of a long hold lets go of the button at once; the
// resume plays the event again from its press.
TEST_F(RunKeysTest, APauseDuringALongHoldReleasesTheButton) {
    ChildProcess player = Play({{1, 300, 200, 1, 86400, MouseAction::LeftClick}}, {"--toggle-key", "ctrl+F9"},
                               testing::ExtensionBlock({"event.1.hold_ms=10000"}));
    ASSERT_TRUE(player.WaitForOutput("Paused: press ctrl+F9 to start\n", 30s)) << player.err;
    // Held with Num Lock on: the locks do not matter.
    keyboard.Tap("Num_Lock");
    const auto tapCtrlF9 = [&] {
        keyboard.Press("Control_L");
        keyboard.Tap("F9");
        keyboard.Release("Control_L");
    };
    keyboard.Tap("F9");  // without ctrl: not the key
    tapCtrlF9();
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return LeftPresses(r) == 1; }, 30s)) << player.out;
    ASSERT_TRUE(player.WaitForOutput("Resumed\n", 30s)) << player.out;
    tapCtrlF9();
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() == 2; }, 30s)) << player.out;
    EXPECT_FALSE(recorder.records.back().press);
    EXPECT_EQ(recorder.HeldButtons(), 0u);
    ASSERT_TRUE(player.WaitForOutput("Paused: press ctrl+F9 to resume\n", 30s)) << player.out;

    EXPECT_EQ(Verb("--resume"), 0);
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return LeftPresses(r) == 2; }, 30s)) << player.out;
    EXPECT_EQ(Verb("--stop"), 0);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    recorder.Sync();
    EXPECT_EQ(recorder.HeldButtons(), 0u);
    EXPECT_EQ(player.err, "");
}

// A start/stop key another program holds is said once; the run goes on, paused,
// for Klikomat --resume and --pause.
TEST_F(RunKeysTest, ATakenKeyIsSaidAndTheVerbsStillReachTheRun) {
    KeyHolder holder(server.display(), "F9");
    ChildProcess player = Play(kClicking, {"--toggle-key", "F9"});
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to start\n", 30s)) << player.err;
    EXPECT_EQ(player.err, "Start/stop key F9 is taken by another program\n");
    EXPECT_EQ(Verb("--resume"), 0);
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return LeftPresses(r) >= 1; }, 30s)) << player.out;
    EXPECT_EQ(Verb("--pause"), 0);
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to resume\n", 30s)) << player.out;
    ExpectNoMoreClicks(player);
    // Already paused: done all the same.
    EXPECT_EQ(Verb("--pause"), 0);
    EXPECT_EQ(Verb("--stop"), 0);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
}

// Without a Klikomat, the verbs say so as --stop does, with its status.
TEST(RunVerbs, WithoutAKlikomatSayItAsStopDoes) {
    XvfbServer server(640, 480);
    for (const char* verb : {"--toggle", "--pause", "--resume", "--stop"}) {
        ChildProcess command({KLIKOMAT_EXECUTABLE, verb}, {{"DISPLAY", server.display()}});
        EXPECT_EQ(command.Wait(30s), 1) << verb;
        EXPECT_EQ(command.err, "Klikomat: no Klikomat is running in this session.\n") << verb;
    }
}

// A run whose rounds are done waits for its key again, as it waited at the
// start, and the key plays it afresh.
TEST_F(RunKeysTest, ARunWhoseRoundsAreDoneWaitsForTheKeyAgain) {
    ChildProcess player = Play(kClicking, {"--toggle-key", "F9", "--rounds", "2"});
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to start\n", 30s)) << player.err;
    keyboard.Tap("F9");
    ASSERT_TRUE(player.WaitForOutput("Event Execution Stopped\nPaused: press F9 to start\n", 30s)) << player.out;
    ExpectNoMoreClicks(player);
    EXPECT_EQ(LeftPresses(recorder.records), 2u);

    keyboard.Tap("F9");
    ASSERT_TRUE(WaitForLines(player, "Paused: press F9 to start\n", 3)) << player.out;
    ExpectNoMoreClicks(player);
    EXPECT_EQ(LeftPresses(recorder.records), 4u);
    EXPECT_EQ(Verb("--stop"), 0);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    EXPECT_EQ(player.err, "");
}

// A run's time counts while it plays: paused longer than its time before the
// key is pressed, it still plays for its time, then waits for the key again.
TEST_F(RunKeysTest, TheTimePausedDoesNotCountTowardsTheRunsTime) {
    ChildProcess player = Play(kClicking, {"--toggle-key", "F9", "--for", "1.5"});
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to start\n", 30s)) << player.err;
    ExpectNoMoreClicks(player);  // longer than the run's time
    keyboard.Tap("F9");
    ASSERT_TRUE(WaitForLines(player, "Paused: press F9 to start\n", 2)) << player.out;
    ExpectNoMoreClicks(player);
    EXPECT_EQ(LeftPresses(recorder.records), 2u) << player.out;
    EXPECT_EQ(Verb("--stop"), 0);
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
}

}  // namespace
}  // namespace klikomat
