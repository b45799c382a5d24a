/*
 * Implements the edits and queries on the event table. The setters without an event number act on
 * currentEvent, which SelectEvent moves, and do nothing while it is outside 1 to 99. A wait is
 * spread over eventWait and the extension's waitMs, and an action over eventAction and the
 * extension's action, so the setters keep the two halves in step.
 */
#include "model/event_program.h"

#include "model/decimal_text.h"

namespace klikomat {

namespace {

constexpr std::string_view kMouseActionTexts[kMouseActionCount] = {
    "L Btn Click", "L Btn DblClick", "R Btn Click", "R Btn DblClick", "Nothing",
};

bool IsEventNumber(int n) {
    return n >= 1 && n <= kMaxEvents;
}

}  // namespace

std::string_view MouseActionText(int code) {
    if (code < 0 || code >= kMouseActionCount) return {};
    return kMouseActionTexts[code];
}

void EventProgram::ResetProgram() {
    for (int n = 1; n <= kMaxEvents; ++n) {
        eventAction[n] = static_cast<std::int16_t>(MouseAction::MoveOnly);
        eventWait[n] = kDefaultWaitSeconds;
        eventEnabled[n] = 0;
        eventX[n] = 0;
        eventY[n] = 0;
    }
    extensions = ProgramExtensions{};
    stopped = 1;
    currentEvent = 1;
    capturing = 0;
}

// The editor only passes spin positions (1 to 99); anything else would index
// outside the table, so it is ignored.
void EventProgram::SelectEvent(int n) {
    if (IsEventNumber(n)) currentEvent = static_cast<std::int16_t>(n);
}

void EventProgram::SetEventX(std::int32_t value) {
    // Keeps the low 16 bits as a signed number: 40000 is stored as -25536.
    if (IsEventNumber(currentEvent)) eventX[currentEvent] = Low16(value);
}

void EventProgram::SetEventY(std::int32_t value) {
    if (IsEventNumber(currentEvent)) eventY[currentEvent] = Low16(value);
}

void EventProgram::SetEventWait(std::int32_t value) {
    if (!IsEventNumber(currentEvent)) return;
    eventWait[currentEvent] = value;
    extensions.events[currentEvent].waitMs = 0;
}

void EventProgram::SetEventWaitMs(std::int32_t milliseconds) {
    SetWaitMs(currentEvent, milliseconds);
}

void EventProgram::SetWaitMs(int n, std::int32_t milliseconds) {
    if (!IsEventNumber(n)) return;
    const bool wholeSeconds = milliseconds % 1000 == 0;
    // 1500 ms is stored as 2 seconds with waitMs 1500; 2000 ms as 2 seconds with waitMs 0, which
    // marks eventWait as exact.
    eventWait[n] = wholeSeconds ? milliseconds / 1000 : RoundedUpSeconds(milliseconds);
    extensions.events[n].waitMs = wholeSeconds ? 0 : milliseconds;
}

void EventProgram::SetEventAction(std::int32_t code) {
    if (!IsEventNumber(currentEvent)) return;
    // The list's entries after the record's five are extended actions; the
    // record then holds a move, what a reader of the record alone can play.
    const bool extended = code >= kMouseActionCount && code < kMouseActionCount + kExtendedActionCount - 1;
    // Code 5 maps to the extended value 5 - 5 + 1 = 1. A code outside both ranges is stored as its
    // low 16 bits, with the extension set to FromRecord.
    eventAction[currentEvent] = extended ? static_cast<std::int16_t>(MouseAction::MoveOnly) : Low16(code);
    extensions.events[currentEvent].action =
        extended ? static_cast<ExtendedAction>(code - kMouseActionCount + 1) : ExtendedAction::FromRecord;
}

void EventProgram::ToggleEventEnabled() {
    if (!IsEventNumber(currentEvent)) return;
    eventEnabled[currentEvent] = eventEnabled[currentEvent] == 1 ? 0 : 1;
}

void EventProgram::RecordCapturedPosition() {
    if (!IsEventNumber(currentEvent)) return;
    const int n = currentEvent;
    eventEnabled[n] = 1;
    eventX[n] = Low16(cursorX);
    eventY[n] = Low16(cursorY);
    eventAction[n] = static_cast<std::int16_t>(MouseAction::LeftClick);
    eventWait[n] = kTaughtWaitSeconds;
    // A millisecond wait left here would replace the ten seconds when the program is saved.
    extensions.events[n].waitMs = 0;
    extensions.events[n].action = ExtendedAction::FromRecord;
}

void EventProgram::RecordCapturedDragEnd(int n) {
    if (!IsEventNumber(n)) return;
    extensions.events[n].toX = Low16(cursorX);
    extensions.events[n].toY = Low16(cursorY);
}

void EventProgram::CapEventWait(int n) {
    if (IsEventNumber(n)) eventWait[n] = CapWait(eventWait[n]);
}

int EventProgram::FindFirstEnabled() const {
    for (int n = 1; n <= kMaxEvents; ++n) {
        if (eventEnabled[n] != 0) return n;
    }
    // This is 100, one past the last place of the tables, so it must not be used as an index.
    return kMaxEvents + 1;
}

bool EventProgram::HasEnabledZeroWait() const {
    for (int n = 1; n <= kMaxEvents; ++n) {
        // A 400 ms wait does not count as zero, since SetWaitMs stores it as 1 second in
        // eventWait.
        if (eventEnabled[n] == 1 && eventWait[n] == 0) return true;
    }
    return false;
}

EventProgram& TheEventProgram() {
    // Until ResetProgram or SelectEvent runs, currentEvent is 0 and the setters for the current
    // event change nothing.
    static EventProgram program;
    return program;
}

}  // namespace klikomat
