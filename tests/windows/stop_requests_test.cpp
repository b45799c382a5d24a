#include "platform/system/stop_requests.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/system/stop_signals.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;

// Klikomat --stop reaches a player, whose waits then end as on Ctrl-C.
TEST(StopRequests, AStopRequestEndsThePlayersWait) {
    StopSignals signals;
    StopRequestsAsSignal requests;
    EXPECT_EQ(SendStopRequest(), StopOutcome::Stopped);
    EXPECT_FALSE(signals.WaitFor(5s));
    EXPECT_TRUE(signals.Requested());
}

// A Klikomat with no run in progress answers so, and nothing is stopped.
TEST(StopRequests, AKlikomatWithoutARunAnswersThatNothingRuns) {
    StopRequests requests;
    ASSERT_GE(requests.Descriptor(), 0);
    std::thread window([&requests] {
        const HANDLE asked = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(requests.Descriptor()));
        if (WaitForSingleObject(asked, 10000) == WAIT_OBJECT_0) requests.Answer([] { return false; });
    });
    EXPECT_EQ(SendStopRequest(), StopOutcome::NothingRunning);
    window.join();
}

}  // namespace
}  // namespace klikomat
