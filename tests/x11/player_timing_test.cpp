// The player's rhythm over a minute on a private Xvfb: a tick that comes late
// is made up by the next one, so lateness does not add up from click to click.
// Only what a busy machine cannot break is checked here: every click comes,
// whole and in order, and the minute ends within a bound that a schedule
// adding up its lateness would pass. bench/click_timing.sh measures the
// periods and the drift closely.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/click_recorder.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;

// Far beyond a late wake-up of the player and of the server with every core
// busy (a few milliseconds each); a schedule that carried each click's
// lateness into the next wait would pass it once its clicks came 4 ms late.
constexpr long kDriftBoundMs = 250;

TEST(PlayerTiming, SixtyClicksAtWaitOneComeInOrderWithoutAddingUpLateness) {
    constexpr int kClicks = 60;
    testing::TempDir dir;
    testing::XvfbServer server(1024, 768);
    testing::ClickRecorder recorder(server.display());
    const std::string program = testing::WriteProgramFile(dir, {{1, 512, 384, 1, 1, 0}});
    testing::ChildProcess player({KLIKOMAT_EXECUTABLE, "--play", program, "--ticks", std::to_string(kClicks)},
                                 {{"DISPLAY", server.display()}});
    ASSERT_EQ(player.Wait(150s), 0) << player.err;
    recorder.Sync();

    // Press, release, press, ...: each click whole before the next.
    ASSERT_EQ(recorder.records.size(), static_cast<std::size_t>(2 * kClicks));
    std::vector<unsigned long> presses;  // server times, in milliseconds
    for (std::size_t i = 0; i < recorder.records.size(); ++i) {
        const testing::ButtonRecord& record = recorder.records[i];
        EXPECT_EQ(record.press, i % 2 == 0) << "event " << i;
        EXPECT_EQ(record.button, 1u) << "event " << i;
        if (record.press) presses.push_back(record.serverTime);
    }
    ASSERT_EQ(presses.size(), static_cast<std::size_t>(kClicks));
    const long span = static_cast<long>(presses.back() - presses.front());
    const long drift = span - (kClicks - 1) * 1000L;
    RecordProperty("drift_ms", std::to_string(drift));
    EXPECT_LT(std::labs(drift), kDriftBoundMs) << "the presses spanned " << span << " ms";
}

}  // namespace
}  // namespace klikomat
