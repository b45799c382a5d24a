/*
 * Plays single events through PerformAction and compares the calls that reach a recording desktop,
 * as text and in order. Most tests build a program with one enabled event, adjust its extras, play
 * it and look at the first call for the position or the last for the interval. Tests of variation
 * keep one generator across many plays, because a new one with the same seed would repeat itself.
 * The last test checks the way back from absolute positions to pixels, which the jitter tests rely
 * on.
 */
#include "playback/mouse_action.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "tests/support/recording_desktop.h"

namespace klikomat {
namespace {

using Calls = std::vector<std::string>;

// Fills slot 5, the one Performed plays, on a 1024 by 768 screen. The extras are left as the reset
// made them, so a test that wants more than the record's own timing sets them afterwards.
EventProgram OneEvent(std::int16_t x, std::int16_t y, std::int32_t wait, std::int16_t action) {
    EventProgram program;
    program.ResetProgram();
    program.screenWidth = 1024;
    program.screenHeight = 768;
    program.eventEnabled[5] = 1;
    program.eventX[5] = x;
    program.eventY[5] = y;
    program.eventWait[5] = wait;
    program.eventAction[5] = action;
    return program;
}

// Passes one recorder as both input and view, which puts mouse calls, sleeps and the timer in a
// single list in the order they happened.
Calls Performed(const EventProgram& program, std::uint64_t seed = 1) {
    testing::RecordingDesktop desktop;
    Variation variation(seed);
    PerformAction(program, 5, desktop, desktop, variation);
    return desktop.calls;
}

// A single click arms 1000 - 10 = 990. A double click arms 1000 - 80 = 920 although its sleeps add
// up to 70; this is the interval of a plain record, and the extended actions below differ from it.
// A code outside 0 to 4 makes no call at all, not even the timer.
TEST(PerformAction, EachActionCodeHasItsBurstAndInterval) {
    const struct {
        std::int16_t action;
        Calls calls;
    } cases[] = {
        {0, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "sleep 10",
             "mouse_event 0x0004 32768 32768", "timer 990"}},
        {1, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "sleep 10",
             "mouse_event 0x0004 32768 32768", "sleep 50", "mouse_event 0x0002 32768 32768", "sleep 10",
             "mouse_event 0x0004 32768 32768", "timer 920"}},
        {2, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0008 32768 32768", "sleep 10",
             "mouse_event 0x0010 32768 32768", "timer 990"}},
        {3, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0008 32768 32768", "sleep 10",
             "mouse_event 0x0010 32768 32768", "sleep 50", "mouse_event 0x0008 32768 32768", "sleep 10",
             "mouse_event 0x0010 32768 32768", "timer 920"}},
        {4, {"mouse_event 0x8001 32767 32767", "timer 1000"}},
        {5, {}},
        {-1, {}},
        {9, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Performed(OneEvent(512, 384, 1, c.action)), c.calls) << "action " << c.action;
    }
}

// Seconds are raised to 1 before they are multiplied, so 0 and the negative waits give 1000 less
// the burst. The last row shows that the product itself is not raised that way: 2147484 * 1000 =
// 2147484000 turns into -2147483296 in 32 bits, and the timer armed is 10.
TEST(PerformAction, IntervalsFollowTheWaitAndAWaitBelowOneSecondPlaysAsOne) {
    const struct {
        std::int32_t wait;
        std::int16_t action;
        std::uint32_t interval;
    } cases[] = {
        {86400, 0, 86399990},
        {86400, 1, 86399920},
        {86400, 4, 86400000},
        {10, 0, 9990},
        {1, 0, 990},
        {1, 3, 920},
        {0, 0, 990},
        {0, 3, 920},
        {0, 4, 1000},
        {-1, 4, 1000},
        {-5, 2, 990},
        {-2147483, 4, 1000},
        {-4294967, 4, 1000},  // W * 1000 would wrap around to a positive 296
        {INT32_MIN, 1, 920},
        {2147484, 4, 10},  // beyond any cap, W * 1000 wraps around to a negative
    };
    for (const auto& c : cases) {
        const Calls calls = Performed(OneEvent(1, 1, c.wait, c.action));
        // An event that made no calls would leave nothing for back() to read.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "timer " + std::to_string(c.interval)) << "wait " << c.wait << " action " << c.action;
    }
}

// An event with settings beyond its record: the hold is its pause, the wait
// its milliseconds, and the interval the wait less the burst's pauses.
TEST(PerformAction, AHoldAndAMillisecondWaitShapeTheBurstAndTheInterval) {
    // Here the interval is the wait less the sleeps actually made: a double click held 100 ms
    // leaves 1000 - (100 + 50 + 100) = 750. With a hold of 0 the 50 ms between the two clicks
    // remain, so 1500 gives 1450. The move has no press to hold, so its 500 ms hold takes nothing
    // from a wait of 1 ms.
    const struct {
        std::int16_t action;
        std::int32_t waitMs;  // 0: the record's whole seconds (1)
        std::int32_t holdMs;
        Calls calls;
    } cases[] = {
        {0, 250, 10, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "sleep 10",
                      "mouse_event 0x0004 32768 32768", "timer 240"}},
        {0, 0, 300, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "sleep 300",
                     "mouse_event 0x0004 32768 32768", "timer 700"}},
        // A hold of 0 has no pause at all.
        {2, 1, 0, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0008 32768 32768",
                   "mouse_event 0x0010 32768 32768", "timer 1"}},
        {1, 1500, 0, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768",
                      "mouse_event 0x0004 32768 32768", "sleep 50", "mouse_event 0x0002 32768 32768",
                      "mouse_event 0x0004 32768 32768", "timer 1450"}},
        {3, 0, 100, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0008 32768 32768", "sleep 100",
                     "mouse_event 0x0010 32768 32768", "sleep 50", "mouse_event 0x0008 32768 32768", "sleep 100",
                     "mouse_event 0x0010 32768 32768", "timer 750"}},
        // A wait shorter than the burst: the next event right after it.
        {0, 5, 20, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "sleep 20",
                    "mouse_event 0x0004 32768 32768", "timer 0"}},
        {4, 1, 500, {"mouse_event 0x8001 32767 32767", "timer 1"}},
    };
    for (const auto& c : cases) {
        EventProgram program = OneEvent(512, 384, 1, c.action);
        program.extensions.events[5].holdMs = c.holdMs;
        if (c.waitMs != 0) program.SetWaitMs(5, c.waitMs);
        EXPECT_EQ(Performed(program), c.calls) << "action " << c.action << " wait " << c.waitMs << " hold " << c.holdMs;
    }
}

// Two of the rows sit in a corner of the screen, where much of the circle lies outside it. At
// 1023,767 with radius 5 there are 26 pixels both within reach and on the screen, so asking for
// more than 10 different ones leaves room for chance.
TEST(PerformAction, JitterLandsWithinItsRadiusOnTheScreenAndVariesFromPlayToPlay) {
    const struct {
        std::int16_t x, y;
        std::int32_t radius;
    } cases[] = {{512, 384, 20}, {0, 0, 30}, {1023, 767, 5}, {3, 760, 100}};
    for (const auto& c : cases) {
        EventProgram program = OneEvent(c.x, c.y, 1, 4);
        program.extensions.events[5].jitterPixels = c.radius;
        std::set<std::pair<int, int>> seen;
        // Shared by the 200 plays, so each one draws further along the sequence. Created inside
        // the loop, it would give the same pixel every time.
        Variation variation(7);
        for (int play = 0; play < 200; ++play) {
            testing::RecordingDesktop desktop;
            PerformAction(program, 5, desktop, desktop, variation);
            // The move's absolute position, back to the pixel it stands for.
            std::istringstream move(desktop.calls.front().substr(std::string("mouse_event 0x8001 ").size()));
            std::int32_t ax = 0, ay = 0;
            move >> ax >> ay;
            const ScreenPoint pixel{AbsoluteToPixel(ax, 1024), AbsoluteToPixel(ay, 768)};
            const long dx = pixel.x - c.x;
            const long dy = pixel.y - c.y;
            // The limit is a circle, not a square: with radius 5 an offset of 4,3 passes with 16 +
            // 9 = 25, while 4,4 fails with 32. The comparison can be exact because the conversion
            // back to pixels loses nothing.
            ASSERT_LE(dx * dx + dy * dy, static_cast<long>(c.radius) * c.radius) << pixel.x << "," << pixel.y;
            ASSERT_GE(pixel.x, 0);
            ASSERT_GE(pixel.y, 0);
            ASSERT_LT(pixel.x, 1024);
            ASSERT_LT(pixel.y, 768);
            seen.insert({pixel.x, pixel.y});
        }
        EXPECT_GT(seen.size(), 10u) << "radius " << c.radius;
    }
}

// A wait of 100 with a spread of 150 reaches from -50 to 250, and whatever falls below 1 plays as
// 1. The event is a move, so no pauses are taken off and the timer shows the drawn wait itself.
TEST(PerformAction, WaitJitterStaysWithinItsSpreadAndNeverBelowOneMillisecond) {
    EventProgram program = OneEvent(1, 1, 1, 4);
    program.SetWaitMs(5, 100);
    program.extensions.events[5].waitJitterMs = 150;
    std::set<std::string> seen;
    Variation variation(3);
    for (int play = 0; play < 500; ++play) {
        testing::RecordingDesktop desktop;
        PerformAction(program, 5, desktop, desktop, variation);
        const std::uint32_t interval = std::stoul(desktop.calls.back().substr(6));
        ASSERT_GE(interval, 1u);
        ASSERT_LE(interval, 250u);
        seen.insert(desktop.calls.back());
    }
    // The fixed seed makes this repeatable: the same 500 waits are drawn on each run.
    EXPECT_TRUE(seen.count("timer 1")) << "waits below 1 ms play as 1 ms";
    EXPECT_GT(seen.size(), 50u);
}

// Position and wait both vary here. The whole call lists are compared, so a difference in either
// one is enough to tell the two seeds apart.
TEST(PerformAction, TheSameSeedGivesTheSamePlays) {
    EventProgram program = OneEvent(500, 300, 1, 0);
    program.extensions.events[5].jitterPixels = 50;
    program.extensions.events[5].waitJitterMs = 400;
    EXPECT_EQ(Performed(program, 42), Performed(program, 42));
    EXPECT_NE(Performed(program, 42), Performed(program, 43));
}

// The bursts of the actions beyond the record's five, in the calls of the
// one vocabulary every backend decodes.
TEST(PerformAction, ExtendedActionsHaveTheirBurstsAndIntervals) {
    // Each notch counts 120, negative for down and left, so three notches down are -360. Scrolling
    // never sleeps and keeps the full 1000 ms. The middle double click takes off exactly its
    // sleeps, 1000 - 70 = 930, unlike the 920 of the recorded double clicks. The drag's offset of
    // 100 is cut to whole pixels at each third, 33, 66 and 100, so its first step is at 545,417,
    // which scales to 34880 35584.
    const struct {
        ExtendedAction action;
        std::int32_t notches;
        std::int32_t holdMs;
        Calls calls;
    } cases[] = {
        {ExtendedAction::MiddleClick, 1, 10, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0020 32768 32768",
                                              "sleep 10", "mouse_event 0x0040 32768 32768", "timer 990"}},
        {ExtendedAction::MiddleDoubleClick, 1, 10,
         {"mouse_event 0x8001 32768 32768", "mouse_event 0x0020 32768 32768", "sleep 10",
          "mouse_event 0x0040 32768 32768", "sleep 50", "mouse_event 0x0020 32768 32768", "sleep 10",
          "mouse_event 0x0040 32768 32768", "timer 930"}},
        {ExtendedAction::ScrollUp, 1, 10, {"mouse_event 0x8001 32768 32768", "mouse_event 0x0800 32768 32768 120",
                                           "timer 1000"}},
        {ExtendedAction::ScrollDown, 3, 10, {"mouse_event 0x8001 32768 32768",
                                             "mouse_event 0x0800 32768 32768 -360", "timer 1000"}},
        {ExtendedAction::ScrollLeft, 2, 10, {"mouse_event 0x8001 32768 32768",
                                             "mouse_event 0x1000 32768 32768 -240", "timer 1000"}},
        {ExtendedAction::ScrollRight, 100, 10, {"mouse_event 0x8001 32768 32768",
                                                "mouse_event 0x1000 32768 32768 12000", "timer 1000"}},
        // From 512,384 to 612,484 in three steps over a 30 ms hold.
        {ExtendedAction::LeftDrag, 1, 30,
         {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "sleep 10",
          "mouse_event 0x8001 34880 35584", "sleep 10", "mouse_event 0x8001 36992 38400", "sleep 10",
          "mouse_event 0x8001 39168 41301", "mouse_event 0x0004 39168 41301", "timer 970"}},
        // A drag without a hold goes to its end at once.
        {ExtendedAction::RightDrag, 1, 0,
         {"mouse_event 0x8001 32768 32768", "mouse_event 0x0008 32768 32768", "mouse_event 0x8001 39168 41301",
          "mouse_event 0x0010 39168 41301", "timer 1000"}},
    };
    for (const auto& c : cases) {
        // The record says move, so a burst with buttons or a wheel proves that the extended action
        // takes precedence over the recorded one.
        EventProgram program = OneEvent(512, 384, 1, 4);
        EventExtras& extras = program.extensions.events[5];
        extras.action = c.action;
        extras.notches = c.notches;
        extras.holdMs = c.holdMs;
        extras.toX = 612;
        extras.toY = 484;
        EXPECT_EQ(Performed(program), c.calls) << "action " << static_cast<int>(c.action);
    }
}

// Where the pointer is: nothing moves it there, the buttons carry its place;
// with jitter it moves around that place.
TEST(PerformAction, AtThePointerNothingMovesUnlessJitterSaysSo) {
    // The recorded 10,10 differs from the cursor on purpose: the buttons must carry 32768 32768,
    // the scaled 512,384 of the cursor.
    EventProgram program = OneEvent(10, 10, 1, 2);
    program.extensions.events[5].atPointer = true;
    testing::RecordingDesktop desktop;
    desktop.cursor = {512, 384};
    Variation variation(1);
    PerformAction(program, 5, desktop, desktop, variation);
    EXPECT_EQ(desktop.calls, (Calls{"mouse_event 0x0008 32768 32768", "sleep 10", "mouse_event 0x0010 32768 32768",
                                    "timer 990"}));

    // A move to where the pointer already is has nothing to send, but the timer must still be
    // armed or the next event would not follow.
    program.eventAction[5] = 4;
    desktop.calls.clear();
    PerformAction(program, 5, desktop, desktop, variation);
    EXPECT_EQ(desktop.calls, Calls{"timer 1000"});

    // Jitter brings the move back, so there are two calls again, the move and the timer. It is
    // centred on the cursor, not on the recorded position.
    program.extensions.events[5].jitterPixels = 3;
    desktop.calls.clear();
    PerformAction(program, 5, desktop, desktop, variation);
    ASSERT_EQ(desktop.calls.size(), 2u);
    std::istringstream move(desktop.calls.front().substr(std::string("mouse_event 0x8001 ").size()));
    std::int32_t ax = 0, ay = 0;
    move >> ax >> ay;
    EXPECT_LE(std::abs(AbsoluteToPixel(ax, 1024) - 512), 3);
    EXPECT_LE(std::abs(AbsoluteToPixel(ay, 768) - 384), 3);
}

// Clicks and moves scale differently. The click values match pixel * 65536 / extent and the move
// values pixel * 65535 / extent, both cut toward zero: -100 on 1024 gives -6400 for a click, but
// -6399.9 and so -6399 for a move. Positions off the screen are scaled as they are, not limited to
// its edges.
TEST(PerformAction, ScalesPositionsForClicksAndMoves) {
    EXPECT_EQ(Performed(OneEvent(0, 0, 1, 0)).front(), "mouse_event 0x8001 0 0");
    EXPECT_EQ(Performed(OneEvent(0, 0, 1, 4)).front(), "mouse_event 0x8001 0 0");
    EXPECT_EQ(Performed(OneEvent(-100, -50, 1, 0)).front(), "mouse_event 0x8001 -6400 -4266");
    EXPECT_EQ(Performed(OneEvent(-100, -50, 1, 4)).front(), "mouse_event 0x8001 -6399 -4266");
    EXPECT_EQ(Performed(OneEvent(32767, -32768, 1, 0)).front(), "mouse_event 0x8001 2097088 -2796202");
}

// Scaling divides by the screen's size, so a size of 0 needs its own answer, which is position 0.
TEST(PerformAction, AScreenOfZeroSizeScalesToZeroInsteadOfCrashing) {
    EventProgram program = OneEvent(300, 200, 1, 0);
    program.screenWidth = 0;
    program.screenHeight = 0;
    EXPECT_EQ(Performed(program).front(), "mouse_event 0x8001 0 0");
}

// Tries each pixel along both sides of every screen, because scaling cuts off the fraction and the
// way back has to make up for it. On 1366 pixels, pixel 1 scales to 47, and 47 * 1366 / 65536 is
// about 0.98, which would become 0 if it were cut off too. The largest extent, 32767, is also the
// largest value a 16-bit position can hold.
TEST(AbsoluteToPixel, LandsOnTheTaughtPixelForBothScalings) {
    const ScreenSize screens[] = {{1, 1}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024},
                                  {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160},
                                  {7680, 4320}, {32767, 32767}};
    for (const ScreenSize screen : screens) {
        for (const std::int32_t extent : {screen.width, screen.height}) {
            for (std::int32_t pixel = 0; pixel < extent; ++pixel) {
                const auto p = static_cast<std::int16_t>(pixel);
                ASSERT_EQ(AbsoluteToPixel(ScaleForClick(p, extent), extent), pixel) << "click, extent " << extent;
                ASSERT_EQ(AbsoluteToPixel(ScaleForMove(p, extent), extent), pixel) << "move, extent " << extent;
            }
        }
    }
}

}  // namespace
}  // namespace klikomat
