// The executable's --dry-run output, byte for byte, against traces kept in
// tests/data/dry_run: the run's timing lives in the core, and whatever the
// player and the window do to keep real time must leave the virtual one alone.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/dry_run_traces.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

using testing::TraceCase;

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
    ::testing::ValuesIn(testing::KeptDryRunTraces()),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace klikomat
