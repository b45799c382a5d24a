#include "cli/headless_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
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

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result DryRun(const std::string& file, long ticks, ScreenSize screen = {1024, 768}) {
    std::ostringstream out, err;
    const int status = RunDryRun(file, ticks, screen, out, err);
    return {status, out.str(), err.str()};
}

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
    EXPECT_NE(result.out.find("\n1030 status Executing event: 2\n1030 show 2\n2020 status Executing event: 1\n"),
              std::string::npos)
        << result.out;
}

TEST(DryRun, StopsWhenTheRunGivesUp) {
    TempDir dir;
    const Result result = DryRun(ProgramFile(dir, {{5, 0, 0, 2, 1, 0}}), 20);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "0 editing 0\n30 status Event Execution Stopped\n30 editing 1\n30 timer 30\n");
}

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

TEST(DryRun, AZeroSizedScreenDoesNotCrash) {
    TempDir dir;
    const Result result = DryRun(ProgramFile(dir, {{1, 10, 10, 1, 1, 1}}), 1, {0, 0});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("30 mouse_event 0x8001 0 0\n"), std::string::npos);
}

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

}  // namespace
}  // namespace klikomat
