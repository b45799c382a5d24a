// The executable's --dry-run output, byte for byte, against traces kept in
// tests/data/dry_run: the run's timing lives in the core, and whatever the
// player and the window do to keep real time must leave the virtual one alone.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

struct TraceCase {
    const char* name;
    const char* program;  // in tests/data/dry_run, without .klk
    std::vector<std::string> options;
    int status;
};

class DryRunTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(DryRunTrace, IsByteIdenticalToTheKeptTrace) {
    const TraceCase trace = GetParam();
    const std::string data = std::string(KLIKOMAT_TEST_DATA) + "/dry_run/";
    std::vector<std::string> arguments = {KLIKOMAT_EXECUTABLE, "--dry-run", data + trace.program + ".klk"};
    arguments.insert(arguments.end(), trace.options.begin(), trace.options.end());

    testing::ChildProcess run(arguments);
    ASSERT_EQ(run.Wait(std::chrono::seconds(30)), trace.status) << run.err;
    EXPECT_EQ(run.out, testing::ReadBytes(data + trace.name + ".trace"));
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
