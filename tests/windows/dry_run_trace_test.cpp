// Klikomat.exe's --dry-run output against the traces the other systems are
// held to (tests/data/dry_run), line for line: the run's timing lives in the
// core and comes out the same on Windows, with Windows line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/dry_run_traces.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/win32_process.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;

using testing::TraceCase;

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
    ::testing::ValuesIn(testing::KeptDryRunTraces()),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace klikomat
