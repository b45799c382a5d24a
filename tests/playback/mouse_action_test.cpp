#include "playback/mouse_action.h"

#include <gtest/gtest.h>

#include "tests/support/recording_desktop.h"

namespace klikomat {
namespace {

using Calls = std::vector<std::string>;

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

Calls Performed(const EventProgram& program, std::uint64_t seed = 1) {
    testing::RecordingDesktop desktop;
    Variation variation(seed);
    PerformAction(program, 5, desktop, desktop, variation);
    return desktop.calls;
}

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
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "timer " + std::to_string(c.interval)) << "wait " << c.wait << " action " << c.action;
    }
}

TEST(PerformAction, ScalesPositionsForClicksAndMoves) {
    EXPECT_EQ(Performed(OneEvent(0, 0, 1, 0)).front(), "mouse_event 0x8001 0 0");
    EXPECT_EQ(Performed(OneEvent(0, 0, 1, 4)).front(), "mouse_event 0x8001 0 0");
    EXPECT_EQ(Performed(OneEvent(-100, -50, 1, 0)).front(), "mouse_event 0x8001 -6400 -4266");
    EXPECT_EQ(Performed(OneEvent(-100, -50, 1, 4)).front(), "mouse_event 0x8001 -6399 -4266");
    EXPECT_EQ(Performed(OneEvent(32767, -32768, 1, 0)).front(), "mouse_event 0x8001 2097088 -2796202");
}

TEST(PerformAction, AScreenOfZeroSizeScalesToZeroInsteadOfCrashing) {
    EventProgram program = OneEvent(300, 200, 1, 0);
    program.screenWidth = 0;
    program.screenHeight = 0;
    EXPECT_EQ(Performed(program).front(), "mouse_event 0x8001 0 0");
}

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
