/*
 * Calls RunDryRun and RunDump directly, with string streams in place of the standard ones, on
 * small program files written to a temporary directory. A dry run prints one operation per line,
 * led by its virtual time in milliseconds, so expected times can be worked out from the events'
 * waits and compared exactly. ProgramFile writes plain events, ExtendedProgramFile adds a block of
 * settings after them, and Only cuts a trace down to the operations a test is about. RunOverrides
 * holds, in order, a limit of rounds, a duration in milliseconds and a seed.
 */
#include "cli/headless_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

using testing::TempDir;

// A program file with the given events (number, x, y, enabled, wait, action).
std::string ProgramFile(const TempDir& dir, const std::vector<testing::ProgramEvent>& events, int alwaysOnTop = 0) {
    return testing::WriteProgramFile(dir, events, alwaysOnTop);
}

// Unlike the result of a whole process, the status here is simply the function's return value.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// The defaults suit most tests: on a 1024 by 768 screen the point 512, 384 is the exact middle,
// and empty overrides leave the file's own settings in force.
Result DryRun(const std::string& file, long ticks, ScreenSize screen = {1024, 768}, const RunOverrides& overrides = {}) {
    std::ostringstream out, err;
    const int status = RunDryRun(file, ticks, screen, out, err, overrides);
    return {status, out.str(), err.str()};
}

// A program file with the given events and, after them, an extension block
// of these settings.
std::string ExtendedProgramFile(const TempDir& dir, const std::vector<testing::ProgramEvent>& events,
                                std::initializer_list<const char*> settings) {
    // The heading must come straight after the program's bytes, and its lines end in two carriage
    // returns and a line feed.
    std::string bytes = testing::ProgramBytes(events) + "[Klikomat extensions 1]\r\r\n";
    for (const char* setting : settings) bytes += std::string(setting) + "\r\r\n";
    const std::string path = dir.File("extended.klk");
    testing::WriteBytes(path, bytes);
    return path;
}

// The trace's lines that start with one of the operations, in order.
std::vector<std::string> Only(const std::string& trace, std::initializer_list<std::string> operations) {
    std::vector<std::string> kept;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        // Drops the time in front, so that the comparison starts at the operation's name.
        const std::string operation = line.substr(line.find(' ') + 1);
        for (const std::string& wanted : operations) {
            // Matches by prefix, so "status" keeps all status lines while "status Event" leaves
            // out those that say "Executing". Wanted prefixes should not overlap, or a line that
            // fits two of them is kept twice.
            if (operation.rfind(wanted, 0) == 0) kept.push_back(line);
        }
    }
    return kept;
}

// Positions are scaled to 65536 steps across the screen: 512 * 65536 / 1024 is 32768, and so is
// 384 * 65536 / 768. The first tick comes at 30. The button is held for 10 ms, and the timer gets
// the rest of the 1000 ms wait, 990, so the next tick falls at 40 + 990 = 1030.
TEST(DryRun, PrintsTheTimedOperationsOfARun) {
    TempDir dir;
    const Result result = DryRun(ProgramFile(dir, {{3, 512, 384, 1, 1, 0}}), 2);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "0 editing 0\n"
              "30 status Executing event: 3\n"
              "30 show 3\n"
              "30 mouse_event 0x8001 32768 32768\n"
              "30 mouse_event 0x0002 32768 32768\n"
              "30 sleep 10\n"
              "40 mouse_event 0x0004 32768 32768\n"
              "40 timer 990\n"
              "1030 status Executing event: 3\n"
              "1030 show 3\n"
              "1030 mouse_event 0x8001 32768 32768\n"
              "1030 mouse_event 0x0002 32768 32768\n"
              "1030 sleep 10\n"
              "1040 mouse_event 0x0004 32768 32768\n"
              "1040 timer 990\n");
}

TEST(DryRun, ATickThatDoesNotRearmComesOneIntervalAfterTheLast) {
    TempDir dir;
    // Event 2 has an unknown action: its tick leaves the 990 ms period running.
    const Result result = DryRun(ProgramFile(dir, {{1, 0, 0, 1, 1, 0}, {2, 0, 0, 1, 1, 7}}), 3, {800, 600});
    // The timer of 990 was set by event 1 and is still running, so the tick after 1030 comes at
    // 1030 + 990 = 2020.
    EXPECT_NE(result.out.find("\n1030 status Executing event: 2\n1030 show 2\n2020 status Executing event: 1\n"),
              std::string::npos)
        << result.out;
}

// An enabled value of 2 gets past the start, but the first tick finds nothing to execute and stops
// the run long before its 20 ticks. Giving up in this way is not a failure, so the status is 0.
TEST(DryRun, StopsWhenTheRunGivesUp) {
    TempDir dir;
    const Result result = DryRun(ProgramFile(dir, {{5, 0, 0, 2, 1, 0}}), 20);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "0 editing 0\n30 status Event Execution Stopped\n30 editing 1\n30 timer 30\n");
}

// The message is printed at time 0 and no tick follows. A line break inside a message is written
// out as the characters \r\n, which keeps the trace at one operation per line.
TEST(DryRun, ARefusedStartPrintsTheMessageAndFails) {
    TempDir dir;
    const Result none = DryRun(ProgramFile(dir, {}), 20);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "0 message No events are enabled!\n");

    const Result zero = DryRun(ProgramFile(dir, {{4, 0, 0, 1, 0, 0}}), 20);
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.out,
              "0 message One or more enabled events have a delay of 0 seconds.\\r\\n"
              "Please either disable the Event or change the delay.\n");
}

// The command line refuses such a screen, but RunDryRun can be called without it. The point 10, 10
// then comes out as 0, 0 instead of causing a division by zero.
TEST(DryRun, AZeroSizedScreenDoesNotCrash) {
    TempDir dir;
    const Result result = DryRun(ProgramFile(dir, {{1, 10, 10, 1, 1, 1}}), 1, {0, 0});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("30 mouse_event 0x8001 0 0\n"), std::string::npos);
}

// Numbers outside the usual range, such as -5 or the action 9, are printed as stored. Event 2 was
// not given and shows the values of an unused event. The dump has 99 event lines and one for the
// option, 100 in all.
TEST(Dump, PrintsEveryEventAndTheOption) {
    TempDir dir;
    std::ostringstream out, err;
    EXPECT_EQ(RunDump(ProgramFile(dir, {{1, -5, 7, 1, 100000, 2}, {99, 1, 2, 2, 3, 9}}, 1), out, err), 0);
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "1 -5 7 1 100000 2\n");
    EXPECT_NE(text.find("\n2 0 0 0 1 4\n"), std::string::npos);
    EXPECT_NE(text.find("\n99 1 2 2 3 9\nalwaysOnTop 1\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100);
}

// The setting in milliseconds takes the place of the event's wait of one second. Event 1 begins at
// 30 and holds for 40, so its timer at 70 gets 250 - 40 = 210 and event 2 begins at 280. That one
// has no hold and waits the full 5, which brings event 1 back at 285.
TEST(DryRun, AHoldAndAMillisecondWaitGiveTheirPausesAndPeriods) {
    TempDir dir;
    const Result result = DryRun(ExtendedProgramFile(dir, {{1, 512, 384, 1, 1, 0}, {2, 100, 100, 1, 1, 4}},
                                                     {"event.1.wait_ms=250", "event.1.hold_ms=40", "event.2.wait_ms=5"}),
                                 5);
    EXPECT_EQ(result.status, 0) << result.err;
    // Each event starts its wait after the last began: 250 ms, then 5 ms.
    EXPECT_EQ(Only(result.out, {"status", "sleep", "timer"}),
              (std::vector<std::string>{"30 status Executing event: 1", "30 sleep 40", "70 timer 210",
                                        "280 status Executing event: 2", "280 timer 5",
                                        "285 status Executing event: 1", "285 sleep 40", "325 timer 210",
                                        "535 status Executing event: 2", "535 timer 5",
                                        "540 status Executing event: 1", "540 sleep 40", "580 timer 210"}));
}

TEST(DryRun, JitterFollowsTheSeedAndStaysTheSameWithoutOne) {
    TempDir dir;
    const std::string file = ExtendedProgramFile(dir, {{1, 512, 384, 1, 1, 0}},
                                                 {"event.1.jitter_px=40", "event.1.wait_jitter_ms=300"});
    const Result first = DryRun(file, 6);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(DryRun(file, 6).out, first.out);
    // A run without a seed behaves as if it had been given 1, so repeated runs can be compared,
    // while another seed must give another trace.
    EXPECT_EQ(DryRun(file, 6, {1024, 768}, RunOverrides{{}, {}, 1}).out, first.out);
    EXPECT_NE(DryRun(file, 6, {1024, 768}, RunOverrides{{}, {}, 2}).out, first.out);
    const std::vector<std::string> moves = Only(first.out, {"mouse_event 0x8001"});
    ASSERT_EQ(moves.size(), 6u);
    // At least two of the six positions must differ, or the jitter would not be moving the pointer
    // at all.
    EXPECT_GT(std::set<std::string>(moves.begin(), moves.end()).size(), 1u) << first.out;
    for (const std::string& timer : Only(first.out, {"timer"})) {
        const long interval = std::stol(timer.substr(timer.rfind(' ') + 1));
        // The wait of 1000 less the hold of 10 leaves 990, and a jitter of up to 300 either way
        // gives 690 to 1290.
        EXPECT_GE(interval, 690) << timer;
        EXPECT_LE(interval, 1290) << timer;
    }
}

// One round takes 1 + 2 = 3 seconds, so two rounds that begin at 30 end at 6030. The stop comes
// after the last event's wait has passed, not straight after its action.
TEST(DryRun, RoundsAndADurationStopTheRunAsStopDoes) {
    TempDir dir;
    const std::string file = ExtendedProgramFile(dir, {{2, 0, 0, 1, 1, 4}, {5, 0, 0, 1, 2, 4}}, {"rounds=2"});
    const std::vector<std::string> stopped = {"0 editing 0",
                                              "30 status Executing event: 2",
                                              "1030 status Executing event: 5",
                                              "3030 status Executing event: 2",
                                              "4030 status Executing event: 5",
                                              "6030 status Event Execution Stopped",
                                              "6030 editing 1"};
    EXPECT_EQ(Only(DryRun(file, 20).out, {"status", "editing"}), stopped);

    // The command line's limits stand for the file's.
    EXPECT_EQ(Only(DryRun(file, 20, {1024, 768}, RunOverrides{1, {}, {}}).out, {"status", "editing"}),
              (std::vector<std::string>{"0 editing 0", "30 status Executing event: 2", "1030 status Executing event: 5",
                                        "3030 status Event Execution Stopped", "3030 editing 1"}));
    // A duration ends the run in the middle of a wait.
    EXPECT_EQ(Only(DryRun(file, 20, {1024, 768}, RunOverrides{0, 1500, {}}).out, {"status", "editing"}),
              (std::vector<std::string>{"0 editing 0", "30 status Executing event: 2", "1030 status Executing event: 5",
                                        "1500 status Event Execution Stopped", "1500 editing 1"}));
    // The duration is counted from the start at 0, not from the first tick at 30, so 2.5 seconds
    // end the run at exactly 2500.
    const std::string timed = ExtendedProgramFile(dir, {{1, 0, 0, 1, 1, 4}}, {"duration=2.5"});
    EXPECT_EQ(Only(DryRun(timed, 20).out, {"status Event"}),
              std::vector<std::string>{"2500 status Event Execution Stopped"});
}

// The bad setting is the first line after the heading, and the line number counts from the top of
// the file: 496 lines of program, the heading at 497, then this one at 498. The second bad line is
// only counted. It does not undo the good rounds=1 before it, so the run still stops by itself.
TEST(DryRun, AnUnreadableSettingIsSaidOnceAndTheRunGoesOn) {
    TempDir dir;
    const std::string file =
        ExtendedProgramFile(dir, {{1, 0, 0, 1, 1, 4}}, {"event.1.hold_ms=lots", "rounds=1", "rounds=x"});
    const Result result = DryRun(file, 5);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Klikomat: " + file +
                              ": line 498 (\"event.1.hold_ms=lots\") and 1 more could not be read; the setting keeps its "
                              "default.\n");
    EXPECT_NE(result.out.find("status Event Execution Stopped"), std::string::npos);
}

TEST(Dump, PrintsTheSettingsBeyondTheEventsAfterThem) {
    TempDir dir;
    const std::string file = ExtendedProgramFile(dir, {{4, 1, 2, 1, 1, 0}},
                                                 {"event.4.wait_ms=250", "future.key=1", "duration=90.5"});
    std::ostringstream out, err;
    EXPECT_EQ(RunDump(file, out, err), 0);
    const std::string dump = out.str();
    EXPECT_NE(dump.find("\n4 1 2 1 1 0\n"), std::string::npos);
    // Compares everything from the option to the end, so extra lines would show. The duration
    // comes out first although it was written last, and a key the program does not know is kept
    // and printed. The event's own line still shows its wait of 1 second, with the 250 ms listed
    // apart.
    EXPECT_EQ(dump.substr(dump.find("alwaysOnTop")),
              "alwaysOnTop 0\nduration=90.5\nevent.4.wait_ms=250\nfuture.key=1\n");
}

// The named action replaces the number 4 in the event. Two notches down turn the wheel by 2 * -120
// = -240. The drag goes from x 512 to 612 by way of the middle, 562, which scale to 32768, 39168
// and 35968. Its hold of 20 is split into two pauses of 10, and the timer gets the remaining 980.
TEST(DryRun, PrintsTheExtendedActionsInTheOneVocabularyWithTheWheelsTurn) {
    TempDir dir;
    const std::string file = ExtendedProgramFile(
        dir, {{1, 100, 200, 1, 1, 4}, {2, 512, 384, 1, 1, 4}},
        {"event.1.action=scroll-down", "event.1.notches=2", "event.2.action=left-drag", "event.2.to_x=612",
         "event.2.to_y=384", "event.2.hold_ms=20"});
    const Result result = DryRun(file, 2);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Only(result.out, {"mouse_event", "sleep", "timer"}),
              (std::vector<std::string>{"30 mouse_event 0x8001 6400 17066", "30 mouse_event 0x0800 6400 17066 -240",
                                        "30 timer 1000", "1030 mouse_event 0x8001 32768 32768",
                                        "1030 mouse_event 0x0002 32768 32768", "1030 sleep 10",
                                        "1040 mouse_event 0x8001 35968 32768", "1040 sleep 10",
                                        "1050 mouse_event 0x8001 39168 32768", "1050 mouse_event 0x0004 39168 32768",
                                        "1050 timer 980"}));
}

}  // namespace
}  // namespace klikomat
