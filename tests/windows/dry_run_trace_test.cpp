// Klikomat.exe's --dry-run output against the traces the other systems are
// held to (tests/data/dry_run), line for line: the run's timing lives in the
// core and comes out the same on Windows, with Windows line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/windows/win32_process.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;

struct TraceCase {
    const char* name;
    const char* program;  // in tests/data/dry_run, without .klk
    std::vector<std::string> options;
    int status;
};

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

class DryRunTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(DryRunTrace, IsTheKeptTraceWithWindowsLineEnds) {
    const TraceCase trace = GetParam();
    const std::string data = std::string(KLIKOMAT_TEST_DATA) + "/dry_run/";
    std::vector<std::string> arguments = {testing::BesideThisExecutable("Klikomat.exe"), "--dry-run",
                                          data + trace.program + ".klk"};
    arguments.insert(arguments.end(), trace.options.begin(), trace.options.end());

    testing::Win32Process run(arguments);
    ASSERT_EQ(run.Wait(60s), trace.status) << run.Err();
    const std::string expected = testing::ReadBytes(data + trace.name + ".trace");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(WithoutCarriageReturns(run.Out()), expected);
    EXPECT_EQ(std::count(run.Out().begin(), run.Out().end(), '\r'), std::count(expected.begin(), expected.end(), '\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, DryRunTrace,
    ::testing::Values(TraceCase{"every_action", "every_action", {"--ticks", "40"}, 0},
                      TraceCase{"wrap_from_first", "wrap_from_first", {"--ticks", "25", "--screen", "1920x1080"}, 0},
                      TraceCase{"odd_values", "odd_values", {"--ticks", "12", "--screen", "800x600"}, 0},
                      TraceCase{"gives_up", "gives_up", {}, 0},
                      TraceCase{"nothing_enabled", "nothing_enabled", {}, 1},
                      TraceCase{"zero_wait", "zero_wait", {}, 1},
                      TraceCase{"one_pixel_screen", "every_action", {"--ticks", "3", "--screen", "1x1"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace klikomat
