#include "platform/input/stoppable_input.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "model/event_program.h"
#include "playback/mouse_action.h"
#include "tests/support/recording_desktop.h"

namespace klikomat {
namespace {

using testing::RecordingDesktop;

struct BurstCase {
    const char* name;
    MouseAction action;
    std::vector<std::string> desktop;  // what reaches the desktop
};

class StopDuringBurst : public ::testing::TestWithParam<BurstCase> {};

// A stop that comes while the first press is held ends the burst: the press is
// released, the rest of the burst (its pauses and a second press) never happens.
TEST_P(StopDuringBurst, ReleasesThePressAndPressesNothingMore) {
    const BurstCase& c = GetParam();
    EventProgram program;
    program.ResetProgram();
    program.screenWidth = 1024;
    program.screenHeight = 768;
    program.eventX[4] = 512;
    program.eventY[4] = 384;
    program.eventEnabled[4] = 1;
    program.eventAction[4] = static_cast<std::int16_t>(c.action);

    RecordingDesktop desktop;
    RecordingDesktop view;
    StopSignals signals;
    StoppableInput input(desktop, signals);
    raise(SIGINT);  // pending until the burst's first pause lets it in
    Variation variation(1);
    PerformAction(program, 4, input, view, variation);
    EXPECT_TRUE(input.Stopping());
    input.ReleaseHeldButtons();
    EXPECT_EQ(desktop.Take(), c.desktop);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, StopDuringBurst,
    ::testing::Values(
        BurstCase{"LeftClick", MouseAction::LeftClick,
                  {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "mouse_event 0x0004 32768 32768"}},
        BurstCase{"LeftDoubleClick", MouseAction::LeftDoubleClick,
                  {"mouse_event 0x8001 32768 32768", "mouse_event 0x0002 32768 32768", "mouse_event 0x0004 32768 32768"}},
        BurstCase{"RightClick", MouseAction::RightClick,
                  {"mouse_event 0x8001 32768 32768", "mouse_event 0x0008 32768 32768", "mouse_event 0x0010 32768 32768"}},
        BurstCase{"RightDoubleClick", MouseAction::RightDoubleClick,
                  {"mouse_event 0x8001 32768 32768", "mouse_event 0x0008 32768 32768",
                   "mouse_event 0x0010 32768 32768"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Buttons still held when the run ends are released together; once released,
// nothing more is sent. Without a stop, every call passes through unchanged.
TEST(StoppableInput, ReleasesWhatIsHeldAndPassesTheRestThrough) {
    RecordingDesktop desktop;
    StopSignals signals;
    StoppableInput input(desktop, signals);
    input.mouse_event(kMouseLeftDown, 1, 2, 0, 0);
    input.mouse_event(kMouseRightDown, 1, 2, 0, 0);
    input.mouse_event(kMouseMiddleDown, 1, 2, 0, 0);
    input.Sleep(1);
    EXPECT_FALSE(input.Stopping());
    input.ReleaseHeldButtons();
    input.ReleaseHeldButtons();
    input.mouse_event(kMouseRightDown | kMouseRightUp, 3, 4, 0, 0);
    input.ReleaseHeldButtons();
    EXPECT_EQ(desktop.Take(),
              (std::vector<std::string>{"mouse_event 0x0002 1 2", "mouse_event 0x0008 1 2", "mouse_event 0x0020 1 2",
                                        "mouse_event 0x0054 0 0", "mouse_event 0x0018 3 4"}));
}

// Ticks read where the player last put the pointer; an event at the pointer
// starts where the pointer is now, though someone else moved it meanwhile.
TEST(StoppableInput, AnEventAtThePointerStartsWhereThePointerIsNow) {
    EventProgram program;
    program.ResetProgram();
    program.screenWidth = 1024;
    program.screenHeight = 768;
    program.eventX[4] = 10;
    program.eventY[4] = 10;
    program.eventEnabled[4] = 1;
    program.eventAction[4] = static_cast<std::int16_t>(MouseAction::MoveOnly);
    EventExtras& extras = program.extensions.events[4];
    extras.action = ExtendedAction::LeftDrag;
    extras.atPointer = true;
    extras.holdMs = 0;
    extras.toX = 612;
    extras.toY = 484;

    RecordingDesktop desktop;
    desktop.cursor = {100, 100};
    RecordingDesktop view;
    StopSignals signals;
    StoppableInput input(desktop, signals);
    desktop.cursor = {512, 384};
    EXPECT_EQ(input.GetCursorPos().x, 100);
    Variation variation(1);
    PerformAction(program, 4, input, view, variation);
    EXPECT_EQ(desktop.Take(), (std::vector<std::string>{"mouse_event 0x0002 32768 32768",
                                                         "mouse_event 0x8001 39168 41301",
                                                         "mouse_event 0x0004 39168 41301"}));
}

}  // namespace
}  // namespace klikomat
