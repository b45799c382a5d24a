#include "playback/run_scheduler.h"

#include <utility>

#include <gtest/gtest.h>

#include "tests/support/recording_desktop.h"

namespace klikomat {
namespace {

using Calls = std::vector<std::string>;

class RunSchedulerTest : public ::testing::Test {
protected:
    RunSchedulerTest() {
        program.ResetProgram();
        program.screenWidth = 1024;
        program.screenHeight = 768;
    }

    void Enable(int n, std::int32_t wait = 1, std::int16_t action = 4) {
        program.eventEnabled[n] = 1;
        program.eventWait[n] = wait;
        program.eventAction[n] = action;
    }

    // The events executed by count ticks, in order.
    std::vector<int> ExecutedOver(int count) {
        std::vector<int> executed;
        for (int i = 0; i < count; ++i) {
            desktop.calls.clear();
            scheduler.OnTick();
            for (const std::string& call : desktop.calls) {
                if (call.rfind("show ", 0) == 0) executed.push_back(std::stoi(call.substr(5)));
            }
        }
        return executed;
    }

    EventProgram program;
    testing::RecordingDesktop desktop;
    RunScheduler scheduler{program, desktop, desktop};
};

TEST_F(RunSchedulerTest, StartRefusesWhenNoEventIsEnabledEvenWithZeroWaits) {
    program.eventWait[4] = 0;
    EXPECT_FALSE(scheduler.StartRun());
    EXPECT_EQ(desktop.Take(), Calls{"message No events are enabled!"});
    EXPECT_EQ(program.stopped, 1);
}

TEST_F(RunSchedulerTest, StartRefusesAnEnabledEventWithZeroWaitButNotADisabledOne) {
    Enable(2, 5);
    program.eventWait[3] = 0;
    EXPECT_TRUE(scheduler.StartRun());
    scheduler.StopRun();
    desktop.calls.clear();

    Enable(9, 0);
    EXPECT_FALSE(scheduler.StartRun());
    EXPECT_EQ(desktop.Take(), Calls{"message One or more enabled events have a delay of 0 seconds.\r\n"
                                    "Please either disable the Event or change the delay."});
    EXPECT_EQ(program.stopped, 1);
}

TEST_F(RunSchedulerTest, StartDisablesEditingAndLeavesTheTimer) {
    Enable(3);
    EXPECT_TRUE(scheduler.StartRun());
    EXPECT_EQ(desktop.Take(), Calls{"editing 0"});
    EXPECT_EQ(program.stopped, 0);
    EXPECT_EQ(program.firstEvent, 3);
    EXPECT_EQ(program.nextEvent, 3);
}

TEST_F(RunSchedulerTest, ATickShowsTheCursorAndExecutesOneEvent) {
    Enable(3, 1, 0);
    program.eventX[3] = 512;
    program.eventY[3] = 384;
    desktop.cursor = {-12, 7};
    scheduler.StartRun();
    desktop.calls.clear();
    scheduler.OnTick();
    EXPECT_EQ(desktop.Take(), (Calls{"cursor -12, 7", "status Executing event: 3", "show 3",
                                     "mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "sleep 10",
                                     "mouse_event 0x0004 32768 32768", "timer 990"}));
    EXPECT_EQ(program.cursorX, -12);
    EXPECT_EQ(program.cursorY, 7);
    EXPECT_EQ(program.nextEvent, 4);
}

TEST_F(RunSchedulerTest, AnIdleTickOnlyShowsTheCursor) {
    Enable(3);
    desktop.cursor = {100, 200};
    scheduler.OnTick();
    EXPECT_EQ(desktop.Take(), Calls{"cursor 100, 200"});
}

TEST_F(RunSchedulerTest, EventsRunInOrderAndWrapToTheFirstEnabled) {
    Enable(3);
    Enable(7);
    scheduler.StartRun();
    EXPECT_EQ(ExecutedOver(4), (std::vector<int>{3, 7, 3, 7}));

    Enable(1);  // below firstEvent: never reached until Start again
    Enable(5);
    EXPECT_EQ(ExecutedOver(4), (std::vector<int>{3, 5, 7, 3}));
}

TEST_F(RunSchedulerTest, OnlyEvent99WrapsToItself) {
    Enable(99);
    scheduler.StartRun();
    EXPECT_EQ(ExecutedOver(3), (std::vector<int>{99, 99, 99}));
    EXPECT_EQ(program.nextEvent, 99);
}

TEST_F(RunSchedulerTest, ATickWithNothingToRunGivesUpAfter101Slots) {
    program.eventEnabled[10] = 2;  // passes Start but is never executed
    program.eventEnabled[60] = -3;
    ASSERT_TRUE(scheduler.StartRun());
    desktop.calls.clear();
    scheduler.OnTick();
    EXPECT_EQ(desktop.Take(), (Calls{"cursor 0, 0", "status Event Execution Stopped", "editing 1", "timer 30"}));
    EXPECT_EQ(program.stopped, 1);
    // 102 slots from event 10 with the wrap 99 -> 10: 10..99 is 90 slots, then 10..21.
    EXPECT_EQ(program.nextEvent, 22);
}

TEST_F(RunSchedulerTest, UncheckingEveryEventFromTheFirstStopsTheRun) {
    Enable(5);
    Enable(20);
    scheduler.StartRun();
    ExecutedOver(1);
    program.eventEnabled[20] = 0;
    program.eventEnabled[5] = 0;
    Enable(2);  // below firstEvent: does not count
    EXPECT_TRUE(ExecutedOver(1).empty());
    EXPECT_EQ(program.stopped, 1);
}

TEST_F(RunSchedulerTest, StartWhileRunningRestartsAtTheLowestEnabledEvent) {
    Enable(3);
    Enable(7);
    scheduler.StartRun();
    ExecutedOver(1);
    Enable(1);
    desktop.calls.clear();
    scheduler.StartRun();
    EXPECT_EQ(desktop.Take(), Calls{"editing 0"});
    EXPECT_EQ(ExecutedOver(3), (std::vector<int>{1, 3, 7}));
}

TEST_F(RunSchedulerTest, StopWhileIdleRestoresTheEditor) {
    scheduler.StopRun();
    EXPECT_EQ(desktop.Take(), (Calls{"status Event Execution Stopped", "editing 1", "timer 30"}));
    EXPECT_EQ(program.stopped, 1);
}

TEST_F(RunSchedulerTest, ShowingAnEventCapsItsWaitBeforeItIsPerformed) {
    Enable(4, 100000, 0);
    scheduler.StartRun();
    desktop.calls.clear();
    scheduler.OnTick();
    EXPECT_EQ(desktop.calls.back(), "timer 86399990");
    EXPECT_EQ(program.eventWait[4], 86400);
}

TEST_F(RunSchedulerTest, AnUnknownActionCountsAsExecutedWithoutTouchingTheTimer) {
    Enable(4, 1, 7);
    Enable(8);
    scheduler.StartRun();
    desktop.calls.clear();
    scheduler.OnTick();
    EXPECT_EQ(desktop.Take(), (Calls{"cursor 0, 0", "status Executing event: 4", "show 4"}));
    EXPECT_EQ(program.nextEvent, 5);
}

// A wait below 1 second plays as 1 second, whether Start let it through
// (negative) or it was set during the run (0 or negative); the event keeps it.
TEST_F(RunSchedulerTest, AWaitBelowOneSecondPlaysAsOneSecond) {
    for (const std::int32_t wait : {0, -1, -5, INT32_MIN}) {
        program.ResetProgram();
        Enable(3, 1, 0);
        if (wait != 0) Enable(5, wait, 0);
        ASSERT_TRUE(scheduler.StartRun()) << "wait " << wait;
        ExecutedOver(1);
        Enable(5, wait, 0);
        desktop.calls.clear();
        scheduler.OnTick();
        EXPECT_EQ(desktop.calls, (Calls{"cursor 0, 0", "status Executing event: 5", "show 5",
                                        "mouse_event 0x8001 0 0", "mouse_event 0x0002 0 0", "sleep 10",
                                        "mouse_event 0x0004 0 0", "timer 990"}))
            << "wait " << wait;
        EXPECT_EQ(program.eventWait[5], wait);
        scheduler.StopRun();
    }
}

// A round ends where the run wraps back to its first event; the run stops
// where the next round would begin, after the last event's wait.
TEST_F(RunSchedulerTest, ARunOfSomeRoundsStopsWhereTheNextWouldBegin) {
    const struct {
        std::vector<int> enabled;
        std::int32_t rounds;
        std::vector<int> executed;
    } cases[] = {
        {{3, 7}, 2, {3, 7, 3, 7}},
        {{99}, 3, {99, 99, 99}},
        {{1, 50, 99}, 1, {1, 50, 99}},
        {{4}, 0, {4, 4, 4, 4, 4, 4, 4, 4}},  // until stopped
    };
    for (const auto& c : cases) {
        program.ResetProgram();
        for (int n : c.enabled) Enable(n);
        program.extensions.rounds = c.rounds;
        ASSERT_TRUE(scheduler.StartRun());
        EXPECT_EQ(ExecutedOver(8), c.executed) << "rounds " << c.rounds;
        EXPECT_EQ(program.stopped, c.rounds > 0 ? 1 : 0) << "rounds " << c.rounds;
        scheduler.StopRun();
    }
}

TEST_F(RunSchedulerTest, StartCountsTheRoundsAfresh) {
    Enable(2);
    Enable(5);
    program.extensions.rounds = 1;
    ASSERT_TRUE(scheduler.StartRun());
    EXPECT_EQ(ExecutedOver(1), std::vector<int>{2});
    ASSERT_TRUE(scheduler.StartRun());
    EXPECT_EQ(ExecutedOver(3), (std::vector<int>{2, 5}));
    EXPECT_EQ(program.stopped, 1);
    EXPECT_EQ(desktop.calls, (Calls{"cursor 0, 0", "status Event Execution Stopped", "editing 1", "timer 30"}));
}

// The desktop of a run that a key pauses from inside a burst's wait, as the
// player's waits do.
class PausingInput final : public MouseInput {
public:
    explicit PausingInput(MouseInput& desktop) : m_desktop(desktop) {}
    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t extra) override {
        m_desktop.mouse_event(flags, dx, dy, data, extra);
    }
    void Sleep(std::uint32_t milliseconds) override {
        m_desktop.Sleep(milliseconds);
        if (pauseInBurst && std::exchange(pauseInBurst, false)) scheduler->PauseRun();
    }
    ScreenPoint GetCursorPos() override { return m_desktop.GetCursorPos(); }
    ScreenSize GetScreenSize() override { return m_desktop.GetScreenSize(); }

    RunScheduler* scheduler = nullptr;
    bool pauseInBurst = false;

private:
    MouseInput& m_desktop;
};

// Steps: 't' a tick, 'b' a tick whose burst is paused at its first wait, 'p'
// a pause between ticks, 'c' one between ticks that cuts the burst still
// playing out (the window's steps), 'r' a resume. The events each step shows, in order.
TEST_F(RunSchedulerTest, APauseKeepsTheRunsPlaceAndABurstCutShortPlaysAgain) {
    const struct {
        const char* steps;
        std::int32_t rounds;
        std::vector<int> executed;
        int stopped;
    } cases[] = {
        {"ptttrtt", 0, {2, 5}, 0},          // started paused: nothing until the resume
        {"ttpttrt", 0, {2, 5, 2}, 0},       // a pause in the wait after 5: 2 comes next
        {"tbttrtt", 0, {2, 5, 5, 2}, 0},    // 5 cut short plays again from its start
        {"btrtt", 1, {2, 2, 5}, 0},         // the cut burst is not a round's progress
        {"tbrttt", 1, {2, 5, 5}, 1},        // the round ends once 5 has played whole
        {"tpprrt", 0, {2, 5}, 0},           // a second pause or resume changes nothing
        {"tcttrtt", 0, {2, 2, 5}, 0},       // 2's steps cut: 2 plays again from its start
        {"ttcrtt", 1, {2, 5, 5}, 1},        // the round ends once 5 has played whole
    };
    PausingInput input(desktop);
    RunScheduler pausing(program, desktop, input);
    input.scheduler = &pausing;
    for (const auto& c : cases) {
        program.ResetProgram();
        Enable(2, 1, 0);
        Enable(5, 1, 0);
        program.extensions.rounds = c.rounds;
        ASSERT_TRUE(pausing.StartRun());
        std::vector<int> executed;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            desktop.calls.clear();
            if (*step == 'p') pausing.PauseRun();
            if (*step == 'c') pausing.PauseRunCuttingBurst();
            if (*step == 'r') {
                // The resume plays at once, not after the wait in progress
                // nor at the next idle tick.
                const bool resumed = pausing.ResumeRun();
                EXPECT_EQ(desktop.calls, resumed ? Calls{"timer 0"} : Calls{}) << c.steps;
            }
            if (*step != 't' && *step != 'b') continue;
            input.pauseInBurst = *step == 'b';
            pausing.OnTick();
            for (const std::string& call : desktop.calls) {
                if (call.rfind("show ", 0) == 0) executed.push_back(std::stoi(call.substr(5)));
            }
            // A burst cut short leaves the paused run at the idle tick.
            if (*step == 'b') {
                EXPECT_EQ(desktop.calls.back(), "timer 30") << c.steps;
            }
        }
        EXPECT_EQ(executed, c.executed) << c.steps;
        EXPECT_EQ(program.stopped, c.stopped) << c.steps;
        EXPECT_FALSE(pausing.Paused() && program.stopped != 0) << c.steps;
        pausing.StopRun();
        EXPECT_FALSE(pausing.Paused());
        EXPECT_FALSE(pausing.ResumeRun());
    }
}

}  // namespace
}  // namespace klikomat
