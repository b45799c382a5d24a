#include "platform/monotonic_timer.h"

#include <gtest/gtest.h>

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using Clock = MonotonicTimer::Clock;

// The run loop's timer, stepped through explicit moments: each step either
// delivers the tick that is due (late by some amount) or re-arms.
struct Step {
    enum { Tick, Arm } kind;
    Clock::duration at;         // Tick: how late after Due(); Arm: after the last moment
    std::uint32_t interval;     // Arm only
    Clock::duration expectDue;  // the next due time, from the start
};

struct TimerCase {
    const char* name;
    std::uint32_t first;
    std::vector<Step> steps;
};

class MonotonicTimerCase : public ::testing::TestWithParam<TimerCase> {};

TEST_P(MonotonicTimerCase, FallsDueAsTheRunLoopExpects) {
    const TimerCase& c = GetParam();
    const Clock::time_point start = Clock::now();
    MonotonicTimer timer(30);
    timer.Arm(c.first, start);
    Clock::time_point now = start;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        if (step.kind == Step::Tick) {
            now = timer.Due() + step.at;
            timer.TakeTick(now);
        } else {
            now += step.at;
            timer.Arm(step.interval, now);
        }
        EXPECT_EQ(timer.Due() - start, step.expectDue) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonotonicTimerCase,
    ::testing::Values(
        // Ticks late by a little do not push the later ones back.
        TimerCase{"NoDriftBetweenArmings", 30, {{Step::Tick, 700us, 0, 60ms}, {Step::Tick, 3ms, 0, 90ms},
                                                {Step::Tick, 0ms, 0, 120ms}}},
        // Re-arming inside a tick counts the new period from that moment.
        TimerCase{"ReArmRestartsThePeriod", 30, {{Step::Tick, 0ms, 0, 60ms}, {Step::Arm, 10ms, 990, 1030ms},
                                                 {Step::Tick, 1ms, 0, 2020ms}, {Step::Arm, 5ms, 30, 1066ms}}},
        // A tick late by several periods is delivered once, in the old phase.
        TimerCase{"MissedTicksAreDropped", 100, {{Step::Tick, 350ms, 0, 500ms}, {Step::Tick, 0ms, 0, 600ms}}},
        // A zero interval cannot make ticks fall due all at once.
        TimerCase{"ZeroIntervalIsOneMillisecond", 0, {{Step::Tick, 0ms, 0, 2ms}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Arm without a moment counts from the monotonic clock's now.
TEST(MonotonicTimer, ArmCountsFromNow) {
    MonotonicTimer timer(30);
    const auto before = Clock::now();
    timer.Arm(86'399'990);
    const auto after = Clock::now();
    EXPECT_GE(timer.Due(), before + 86'399'990ms);
    EXPECT_LE(timer.Due(), after + 86'399'990ms);
    EXPECT_EQ(timer.Interval(), 86'399'990ms);
}

}  // namespace
}  // namespace klikomat
