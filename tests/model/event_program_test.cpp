/*
 * Checks the event table in memory: what a reset clears, how the setters and the capture functions
 * write into it, and how enabled flags and waits are judged. Events are numbered from 1 to 99, and
 * the setters work on whichever event SelectEvent chose last. Coordinates and actions are stored
 * in 16 bits and wrap, while waits keep 32 bits. The flag is a number, and its readers differ on
 * values other than 0 and 1.
 */
#include "model/event_program.h"

#include <gtest/gtest.h>

namespace klikomat {
namespace {

// Gives the scalars values unlike their defaults before the reset, so a test can tell those that
// survive from those that are set anew. Afterwards event 1 is selected, not 50, and capturing is
// off.
EventProgram ResetProgramWithScalars() {
    EventProgram program;
    program.alwaysOnTop = 1;
    program.firstEvent = 3;
    program.nextEvent = 4;
    program.cursorX = 11;
    program.cursorY = 12;
    program.screenWidth = 1024;
    program.screenHeight = 768;
    program.capturing = 1;
    program.currentEvent = 50;
    program.ResetProgram();
    return program;
}

TEST(EventProgram, ResetMakesDisabledMovesAndKeepsTheScalars) {
    const EventProgram program = ResetProgramWithScalars();
    for (int n = 1; n <= kMaxEvents; ++n) {
        EXPECT_EQ(program.eventAction[n], 4);
        EXPECT_EQ(program.eventWait[n], 1);
        EXPECT_EQ(program.eventEnabled[n], 0);
        EXPECT_EQ(program.eventX[n], 0);
        EXPECT_EQ(program.eventY[n], 0);
    }
    EXPECT_EQ(program.stopped, 1);
    EXPECT_EQ(program.currentEvent, 1);
    EXPECT_EQ(program.capturing, 0);
    EXPECT_EQ(program.alwaysOnTop, 1);
    EXPECT_EQ(program.firstEvent, 3);
    EXPECT_EQ(program.nextEvent, 4);
    EXPECT_EQ(program.cursorX, 11);
    EXPECT_EQ(program.screenWidth, 1024);
}

// The action is cut to 16 bits like the coordinates: 65538 - 65536 = 2, one of the record's own
// actions.
TEST(EventProgram, SettersStoreIntoTheCurrentEventWithSixteenBitWrap) {
    EventProgram program = ResetProgramWithScalars();
    program.SelectEvent(7);
    program.SetEventX(40000);
    program.SetEventY(-40000);
    program.SetEventWait(-5);
    program.SetEventAction(65538);
    EXPECT_EQ(program.eventX[7], -25536);
    EXPECT_EQ(program.eventY[7], 25536);
    EXPECT_EQ(program.eventWait[7], -5);
    EXPECT_EQ(program.eventAction[7], 2);
    EXPECT_EQ(program.eventX[1], 0);  // other events untouched
}

// Flags of 2 or -1, which a loaded file can hold, become 1 at the first toggle and 0 only at the
// next.
TEST(EventProgram, ToggleTurnsOnlyExactlyOneOff) {
    const struct {
        std::int16_t before;
        std::int16_t after;
    } cases[] = {{0, 1}, {1, 0}, {2, 1}, {-1, 1}};
    for (const auto& c : cases) {
        EventProgram program = ResetProgramWithScalars();
        program.eventEnabled[1] = c.before;
        program.ToggleEventEnabled();
        EXPECT_EQ(program.eventEnabled[1], c.after) << "flag " << c.before;
    }
}

// Whatever the event held before, a capture enables it and sets action 0 and a wait of 10; the
// planted 3 and 77 must be gone. The x is 70000 - 65536 = 4464.
TEST(EventProgram, RecordCapturedPositionTeachesALeftClickFromTheLastTick) {
    EventProgram program = ResetProgramWithScalars();
    program.SelectEvent(5);
    program.eventAction[5] = 3;
    program.eventWait[5] = 77;
    program.cursorX = 70000;  // beyond 16 bits: the low bits are kept
    program.cursorY = 300;
    program.RecordCapturedPosition();
    EXPECT_EQ(program.eventEnabled[5], 1);
    EXPECT_EQ(program.eventX[5], 4464);
    EXPECT_EQ(program.eventY[5], 300);
    EXPECT_EQ(program.eventAction[5], 0);
    EXPECT_EQ(program.eventWait[5], 10);
}

TEST(EventProgram, RecordCapturedDragEndMovesOnlyTheEnd) {
    EventProgram program = ResetProgramWithScalars();
    program.SelectEvent(2);  // the end is the given event's, not the shown one's
    // Extended actions follow the record's own in the list of choices. The first of them has
    // enumerator 1, hence the minus one.
    program.SetEventAction(kMouseActionCount + static_cast<int>(ExtendedAction::RightDrag) - 1);
    program.SelectEvent(5);
    program.cursorX = 70000;
    program.cursorY = -3;
    program.RecordCapturedDragEnd(2);
    EXPECT_EQ(program.extensions.events[2].toX, 4464);
    EXPECT_EQ(program.extensions.events[2].toY, -3);
    EXPECT_EQ(program.extensions.events[2].action, ExtendedAction::RightDrag);
    EXPECT_EQ(program.eventX[2], 0);
    EXPECT_EQ(program.eventEnabled[2], 0);
    EXPECT_TRUE(program.extensions.events[5].IsDefault());
}

// With nothing enabled the result is 100, one past the last event, so a caller must test for it
// before using it as an index.
TEST(EventProgram, FindFirstEnabledCountsAnyNonZeroFlag) {
    EventProgram program = ResetProgramWithScalars();
    EXPECT_EQ(program.FindFirstEnabled(), 100);
    program.eventEnabled[42] = 2;
    EXPECT_EQ(program.FindFirstEnabled(), 42);
    program.eventEnabled[9] = -1;
    EXPECT_EQ(program.FindFirstEnabled(), 9);
}

// Stricter than FindFirstEnabled: an event flagged 2 is found there but does not count here.
TEST(EventProgram, ZeroWaitCountsOnlyFlagsOfExactlyOne) {
    EventProgram program = ResetProgramWithScalars();
    program.eventWait[3] = 0;
    EXPECT_FALSE(program.HasEnabledZeroWait());
    program.eventEnabled[3] = 2;
    EXPECT_FALSE(program.HasEnabledZeroWait());
    program.eventEnabled[3] = 1;
    EXPECT_TRUE(program.HasEnabledZeroWait());
}

// The cap is 86400 seconds; a negative wait passes through unchanged.
TEST(EventProgram, CapWaitLimitsToOneDayWithNoLowerBound) {
    EXPECT_EQ(CapWait(100000), 86400);
    EXPECT_EQ(CapWait(86400), 86400);
    EXPECT_EQ(CapWait(-100000), -100000);
    EventProgram program = ResetProgramWithScalars();
    program.eventWait[8] = 100000;
    program.CapEventWait(8);
    EXPECT_EQ(program.eventWait[8], 86400);
}

// The position in the list is the number stored in the record. A code outside it gives an empty
// text, not an error.
TEST(MouseActionText, ListsTheFiveEntriesInCodeOrder) {
    EXPECT_EQ(MouseActionText(0), "L Btn Click");
    EXPECT_EQ(MouseActionText(1), "L Btn DblClick");
    EXPECT_EQ(MouseActionText(2), "R Btn Click");
    EXPECT_EQ(MouseActionText(3), "R Btn DblClick");
    EXPECT_EQ(MouseActionText(4), "Nothing");
    EXPECT_EQ(MouseActionText(9), "");
}

}  // namespace
}  // namespace klikomat
