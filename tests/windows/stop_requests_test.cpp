#include "platform/system/stop_requests.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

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

// The verbs reach a window as --stop does, each answered as the window
// answers it; a Klikomat that answers --stop alone says it cannot pause.
TEST(StopRequests, EachVerbReachesTheKlikomatAndItsAnswerComesBack) {
    StopRequests requests;
    ASSERT_GE(requests.Descriptor(), 0);
    const HANDLE asked = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(requests.Descriptor()));
    std::vector<RunVerb> heard;
    const auto answerOnce = [&](std::function<void()> answer) {
        return std::thread([asked, answer] {
            if (WaitForSingleObject(asked, 10000) == WAIT_OBJECT_0) answer();
        });
    };
    const struct {
        RunVerb verb;
        RunAnswer answer;
        StopOutcome outcome;
    } cases[] = {
        {RunVerb::Toggle, RunAnswer::Done, StopOutcome::Stopped},
        {RunVerb::Pause, RunAnswer::Idle, StopOutcome::NothingRunning},
        {RunVerb::Resume, RunAnswer::Done, StopOutcome::Stopped},
        {RunVerb::Stop, RunAnswer::Done, StopOutcome::Stopped},
    };
    for (const auto& c : cases) {
        std::thread window = answerOnce([&] {
            requests.Answer([&](RunVerb verb) {
                heard.push_back(verb);
                return c.answer;
            });
        });
        EXPECT_EQ(SendRunRequest(c.verb), c.outcome) << static_cast<int>(c.verb);
        window.join();
    }
    EXPECT_EQ(heard, (std::vector<RunVerb>{RunVerb::Toggle, RunVerb::Pause, RunVerb::Resume, RunVerb::Stop}));

    std::thread stopOnly = answerOnce([&] { requests.Answer([] { return true; }); });
    EXPECT_EQ(SendRunRequest(RunVerb::Pause), StopOutcome::CannotPause);
    stopOnly.join();
}

}  // namespace
}  // namespace klikomat
