#include "platform/system/monotonic_timer.h"

#include <gtest/gtest.h>

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using Clock = MonotonicTimer::Clock;

// The run loop's timer, stepped through explicit moments: each step delivers
// the tick that is due (late by some amount), reports a pause of the tick's
// handler, ends the handler, or re-arms.
struct Step {
    enum { Tick, Pause, EndTick, Arm } kind;
    Clock::duration at;         // Tick: how late after Due(); Pause: its length; Arm: after the last moment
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
        switch (step.kind) {
        case Step::Tick:
            now = timer.Due() + step.at;
            timer.TakeTick(now);
            break;
        case Step::Pause:
            now += step.at;
            timer.Paused(step.at);
            break;
        case Step::EndTick:
            timer.EndTick();
            break;
        case Step::Arm:
            now += step.at;
            timer.Arm(step.interval, now);
            break;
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
        // A burst's re-arm counts from the tick's due time plus its pauses as
        // asked: neither the tick's lateness nor the burst's overrun carries on.
        TimerCase{"ReArmInsideATickKeepsToTheWaits", 30,
                  {{Step::Tick, 2ms, 0, 60ms}, {Step::Pause, 10ms, 0, 60ms}, {Step::Arm, 1500us, 990, 1030ms},
                   {Step::EndTick, 0ms, 0, 1030ms}, {Step::Tick, 4ms, 0, 2020ms}, {Step::Pause, 10ms, 0, 2020ms},
                   {Step::Pause, 50ms, 0, 2020ms}, {Step::Pause, 10ms, 0, 2020ms}, {Step::Arm, 3ms, 920, 2020ms},
                   {Step::EndTick, 0ms, 0, 2020ms}, {Step::Tick, 0ms, 0, 2940ms}}},
        // Stop pressed between ticks counts the new period from that moment.
        TimerCase{"ReArmOutsideATickCountsFromNow", 30,
                  {{Step::Tick, 1ms, 0, 60ms}, {Step::EndTick, 0ms, 0, 60ms}, {Step::Arm, 5ms, 30, 66ms},
                   {Step::Pause, 10ms, 0, 66ms}, {Step::Arm, 0ms, 30, 76ms}}},
        // A handler that ran past the end of the new period keeps to the
        // waits while it can catch up: the next tick is due at once.
        TimerCase{"AHandlerLateByAWholePeriodKeepsTheTimes", 30,
                  {{Step::Tick, 0ms, 0, 60ms}, {Step::Pause, 10ms, 0, 60ms}, {Step::Arm, 45ms, 20, 60ms}}},
        // One beyond the catching up starts the period afresh.
        TimerCase{"AHandlerLateByMoreThanTheCatchUpCountsFromNow", 30,
                  {{Step::Tick, 0ms, 0, 60ms}, {Step::Pause, 10ms, 0, 60ms}, {Step::Arm, 145ms, 20, 205ms}}},
        // Millisecond ticks a little late come one after another at their
        // own times, so none is lost.
        TimerCase{"TicksALittleLateCatchUp", 1,
                  {{Step::Tick, 40ms, 0, 2ms}, {Step::Arm, 0ms, 1, 2ms}, {Step::EndTick, 0ms, 0, 2ms},
                   {Step::Tick, 39ms, 0, 3ms}, {Step::Arm, 0ms, 1, 3ms}, {Step::EndTick, 0ms, 0, 3ms}}},
        // A tick late by several periods is delivered once, in the old phase,
        // and stands for the last of the ticks it replaces.
        TimerCase{"MissedTicksAreDropped", 100,
                  {{Step::Tick, 350ms, 0, 500ms}, {Step::Arm, 0ms, 70, 470ms}, {Step::EndTick, 0ms, 0, 470ms},
                   {Step::Tick, 0ms, 0, 540ms}}},
        // A zero interval cannot make ticks fall due all at once.
        TimerCase{"ZeroIntervalIsOneMillisecond", 0, {{Step::Tick, 0ms, 0, 2ms}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Waking from a pause in the ticks: the next one comes at the first time of
// the period's rhythm after now, not at once.
TEST(MonotonicTimer, SkipMissedKeepsThePhase) {
    const Clock::time_point start = Clock::now();
    MonotonicTimer timer(30);
    timer.Arm(30, start);
    timer.SkipMissed(start + 10ms);
    EXPECT_EQ(timer.Due() - start, 30ms);
    timer.SkipMissed(start + 100ms);
    EXPECT_EQ(timer.Due() - start, 120ms);
    timer.SkipMissed(start + 120ms);
    EXPECT_EQ(timer.Due() - start, 150ms);
}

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

// A toolkit timer counting whole milliseconds: never early, and at once for
// a time already past.
TEST(WholeMillisecondsUntil, RoundsUpAndIsZeroOncePast) {
    const Clock::time_point due = Clock::now();
    const struct {
        Clock::duration before;  // now, that long before due
        std::int64_t expected;
    } cases[] = {{0ms, 0}, {-1ms, 0}, {-5s, 0}, {1ns, 1}, {300us, 1}, {1ms, 1}, {1001us, 2}, {30ms, 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(WholeMillisecondsUntil(due, due - c.before), c.expected) << (c.before / 1ns) << " ns before";
    }
}

// The window's ticks at a period of 1 ms, each from a one-shot toolkit timer
// set by WholeMillisecondsUntil that fires 0.3 ms late and a handler that
// takes 0.4 ms: the ticks keep their deadlines, none dropped, the last on
// time within a period. Simulated time, so nothing here is timed.
TEST(WholeMillisecondsUntil, KeepsMillisecondTicksOnTheirDeadlines) {
    const Clock::time_point start = Clock::now();
    MonotonicTimer timer(1);
    timer.Arm(1, start);
    Clock::time_point now = start;
    Clock::duration lastLate{};
    int ticks = 0;
    while (now < start + 10s) {
        now += std::chrono::milliseconds(WholeMillisecondsUntil(timer.Due(), now)) + 300us;
        if (now < timer.Due()) continue;
        lastLate = now - timer.Due();
        timer.TakeTick(now);
        now += 400us;
        timer.Arm(1, now);
        timer.EndTick();
        ++ticks;
    }
    EXPECT_GE(ticks, 9990);
    EXPECT_LT(lastLate, 2ms);
}

}  // namespace
}  // namespace klikomat
