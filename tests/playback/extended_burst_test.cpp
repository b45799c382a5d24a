// An event played with the extension block's timing starts the next event its
// wait after its own start, whatever its burst: the pauses move the tick's
// clock by exactly the time asked, and the period armed after them is the rest.
#include "playback/extended_burst.h"

#include <gtest/gtest.h>

#include <string>

#include "playback/mouse_action.h"
#include "tests/support/recording_desktop.h"

namespace klikomat {
namespace {

// What one play did to the clock: the sum of its sleeps and the timer armed at its end. The
// interval starts at -1 because 0 is a real one, armed when a burst outlasts its wait.
struct BurstTiming {
    std::int32_t pausedMs = 0;
    std::int64_t intervalMs = -1;  // the last call's timer; -1 when it was not a timer
};

// Plays event 5 once and reads the timing back from the recorded calls. One recorder stands for
// both the input and the view, so sleeps and timer land in one list in order. The generator is new
// for each play, so the same seed repeats the same draws.
BurstTiming Played(const EventProgram& program, std::uint64_t seed) {
    testing::RecordingDesktop desktop;
    Variation variation(seed);
    PerformAction(program, 5, desktop, desktop, variation);
    BurstTiming timing;
    for (const std::string& call : desktop.calls) {
        // "sleep " and "timer " are both six characters long, so the number starts at 6 in either
        // call.
        if (call.starts_with("sleep ")) timing.pausedMs += std::stoi(call.substr(6));
    }
    if (!desktop.calls.empty() && desktop.calls.back().starts_with("timer ")) {
        timing.intervalMs = std::stoll(desktop.calls.back().substr(6));
    }
    return timing;
}

// Each row's wait is longer than its burst, even at the low end of its jitter: the middle double
// click held 250 ms pauses 250 + 50 + 250 = 550 ms against at least 900 - 100 = 800. A new row
// must keep to this, since the interval stops at 0 and the sum below would no longer match.
TEST(ExtendedBurst, TheNextEventStartsTheWaitAfterTheBurstStartsWhateverTheAction) {
    const struct {
        const char* name;
        MouseAction recorded;
        ExtendedAction action;
        std::int32_t holdMs;
        std::int32_t waitMs;  // 0: the record's whole seconds (2)
        std::int32_t jitterPixels;
        std::int32_t waitJitterMs;
        bool atPointer;
    } cases[] = {
        {"click, 500 ms", MouseAction::LeftClick, ExtendedAction::FromRecord, 10, 500, 0, 0, false},
        {"click held 300 ms", MouseAction::RightClick, ExtendedAction::FromRecord, 300, 0, 0, 0, false},
        {"double click, 500 ms", MouseAction::LeftDoubleClick, ExtendedAction::FromRecord, 10, 500, 0, 0, false},
        {"double click held 100 ms", MouseAction::RightDoubleClick, ExtendedAction::FromRecord, 100, 0, 0, 0, false},
        {"double click held 0 ms", MouseAction::LeftDoubleClick, ExtendedAction::FromRecord, 0, 1500, 0, 0, false},
        {"double click held long", MouseAction::LeftDoubleClick, ExtendedAction::FromRecord, 10000, 86400000, 0, 0,
         false},
        {"double click, position jitter", MouseAction::LeftDoubleClick, ExtendedAction::FromRecord, 10, 0, 40, 0,
         false},
        {"double click, wait jitter", MouseAction::RightDoubleClick, ExtendedAction::FromRecord, 10, 500, 0, 200,
         false},
        {"double click at the pointer", MouseAction::LeftDoubleClick, ExtendedAction::FromRecord, 10, 0, 0, 0, true},
        {"middle click", MouseAction::MoveOnly, ExtendedAction::MiddleClick, 30, 700, 0, 0, false},
        {"middle double click", MouseAction::MoveOnly, ExtendedAction::MiddleDoubleClick, 10, 0, 0, 0, false},
        {"middle double click held 250 ms", MouseAction::MoveOnly, ExtendedAction::MiddleDoubleClick, 250, 900, 0,
         100, false},
        {"drag held 30 ms", MouseAction::MoveOnly, ExtendedAction::LeftDrag, 30, 500, 0, 0, false},
        {"drag held 95 ms in uneven steps", MouseAction::MoveOnly, ExtendedAction::RightDrag, 95, 0, 5, 0, false},
        {"drag held 0 ms", MouseAction::MoveOnly, ExtendedAction::LeftDrag, 0, 250, 0, 0, false},
        {"drag held long", MouseAction::MoveOnly, ExtendedAction::RightDrag, 10000, 20000, 0, 0, false},
        {"scroll", MouseAction::MoveOnly, ExtendedAction::ScrollUp, 10, 250, 0, 0, false},
        {"scroll, wait jitter", MouseAction::MoveOnly, ExtendedAction::ScrollLeft, 10, 0, 0, 300, false},
        {"move, held", MouseAction::MoveOnly, ExtendedAction::FromRecord, 500, 300, 0, 0, false},
    };
    for (const auto& c : cases) {
        EventProgram program;
        program.ResetProgram();
        program.screenWidth = 1024;
        program.screenHeight = 768;
        program.eventEnabled[5] = 1;
        program.eventX[5] = 512;
        program.eventY[5] = 384;
        program.eventWait[5] = 2;
        program.eventAction[5] = static_cast<std::int16_t>(c.recorded);
        // A row with 0 leaves the record's two seconds in force, which the check below expects as
        // 2000 ms.
        if (c.waitMs != 0) program.SetWaitMs(5, c.waitMs);
        EventExtras& extras = program.extensions.events[5];
        extras.action = c.action;
        extras.holdMs = c.holdMs;
        extras.jitterPixels = c.jitterPixels;
        extras.waitJitterMs = c.waitJitterMs;
        extras.atPointer = c.atPointer;
        extras.toX = 700;
        extras.toY = 100;
        // The sum holds only for extended timing. An event with default extras keeps the record's
        // own intervals, where a double click pauses 70 ms but arms 920 of 1000.
        ASSERT_FALSE(extras.IsDefault()) << c.name;

        // The same event as a move, with the same draws: no pauses, so its
        // interval is the wait this play was given.
        EventProgram asMove = program;
        // Both the recorded action and the extended one are cleared, since either can bring a
        // burst. Jitter and wait stay, so that a seed gives both programs the same wait.
        asMove.eventAction[5] = static_cast<std::int16_t>(MouseAction::MoveOnly);
        asMove.extensions.events[5].action = ExtendedAction::FromRecord;
        // Only a jittered wait changes with the seed, so the other rows need a single play.
        for (std::uint64_t seed = 1; seed <= (c.waitJitterMs != 0 ? 20u : 1u); ++seed) {
            const BurstTiming burst = Played(program, seed);
            const BurstTiming move = Played(asMove, seed);
            ASSERT_EQ(move.pausedMs, 0) << c.name;
            // A jittered wait has no fixed value to compare with. The others must match the
            // request exactly, also for the move with a 500 ms hold and a 300 ms wait: a move
            // ignores its hold.
            if (c.waitJitterMs == 0) {
                EXPECT_EQ(move.intervalMs, c.waitMs != 0 ? c.waitMs : 2000) << c.name;
            }
            // For the double click held 100 ms, the pauses are 100 + 50 + 100 = 250 and the timer
            // is 1750, together the 2000 of the move.
            EXPECT_EQ(burst.intervalMs + burst.pausedMs, move.intervalMs)
                << c.name << ": armed " << burst.intervalMs << " after " << burst.pausedMs << " ms of pauses, seed "
                << seed;
        }
    }
}

}  // namespace
}  // namespace klikomat
