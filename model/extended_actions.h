#pragma once

#include <optional>
#include <string_view>

#include "model/event_program.h"

namespace klikomat {

// The name of an action in a file's extension block ("scroll-down"); empty
// for FromRecord.
std::string_view ExtendedActionName(ExtendedAction action);
std::optional<ExtendedAction> ExtendedActionNamed(std::string_view name);

// The editor's action list: the record's five actions at their codes, then
// the extended ones in their order.
constexpr int kActionListLength = kMouseActionCount + kExtendedActionCount - 1;
// The text of the list's entry at index, or an empty view outside the list.
std::string_view ActionListText(int index);
// The entry that shows event n's action; -1 (no entry) for a record's code
// outside 0 to 4 without an extended action.
int ActionListIndex(const EventProgram& program, int n);
// The extended action at a list index, or FromRecord for one of the record's.
ExtendedAction ExtendedActionAt(int index);

// Whether the action presses at a position and ends at another (a drag), or
// turns the wheel.
bool IsDrag(ExtendedAction action);
bool IsScroll(ExtendedAction action);

}  // namespace klikomat
