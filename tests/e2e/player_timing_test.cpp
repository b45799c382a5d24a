// The player's rhythm over a minute on a private Xvfb: a tick that comes late
// is made up by the next one, so lateness does not add up from click to click.
// A loose bound, for a loaded machine; bench/click_timing.sh measures closely.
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

TEST(PlayerTiming, SixtyClicksAtWaitOneDriftLessThanTwentyMilliseconds) {
    constexpr int kClicks = 60;
    testing::TempDir dir;
    testing::XvfbServer server(1024, 768);
    testing::ClickRecorder recorder(server.display());
    const std::string program = testing::WriteProgramFile(dir, {{1, 512, 384, 1, 1, 0}});
    testing::ChildProcess player({KLIKOMAT_EXECUTABLE, "--play", program, "--ticks", std::to_string(kClicks)},
                                 {{"DISPLAY", server.display()}});
    ASSERT_EQ(player.Wait(120s), 0) << player.err;
    recorder.Sync();

    std::vector<unsigned long> presses;  // server times, in milliseconds
    for (const auto& record : recorder.records) {
        if (record.press) presses.push_back(record.serverTime);
    }
    ASSERT_EQ(presses.size(), static_cast<std::size_t>(kClicks));
    const long span = static_cast<long>(presses.back() - presses.front());
    const long drift = span - (kClicks - 1) * 1000L;
    RecordProperty("drift_ms", std::to_string(drift));
    EXPECT_LT(std::labs(drift), 20) << "the presses spanned " << span << " ms";
}

}  // namespace
}  // namespace klikomat
