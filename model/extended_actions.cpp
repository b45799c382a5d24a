/*
 * Ties each extended action to its name in files, its text in the editor's list and its place
 * there, all from one table. Lookups by name or by action scan the table, while lookups by list
 * index go straight to a row. The two ways agree as long as the rows stand in the enum's order.
 */
#include "model/extended_actions.h"

namespace klikomat {

namespace {

struct ActionNames {
    ExtendedAction action;
    std::string_view name;
    std::string_view text;
};

// Row i must hold the action of value i + 1, since FromRecord, value 0, has no row. ScrollDown has
// value 4, so ActionListIndex gives 5 + 4 - 1 = 8, and ActionListText(8) reads row 8 - 5 = 3, its
// own.
constexpr ActionNames kActions[kExtendedActionCount - 1] = {
    {ExtendedAction::MiddleClick, "middle-click", "M Btn Click"},
    {ExtendedAction::MiddleDoubleClick, "middle-double-click", "M Btn DblClick"},
    {ExtendedAction::ScrollUp, "scroll-up", "Scroll Up"},
    {ExtendedAction::ScrollDown, "scroll-down", "Scroll Down"},
    {ExtendedAction::ScrollLeft, "scroll-left", "Scroll Left"},
    {ExtendedAction::ScrollRight, "scroll-right", "Scroll Right"},
    {ExtendedAction::LeftDrag, "left-drag", "L Btn Drag"},
    {ExtendedAction::RightDrag, "right-drag", "R Btn Drag"},
};

}  // namespace

std::string_view ExtendedActionName(ExtendedAction action) {
    for (const ActionNames& entry : kActions) {
        if (entry.action == action) return entry.name;
    }
    return {};
}

std::optional<ExtendedAction> ExtendedActionNamed(std::string_view name) {
    for (const ActionNames& entry : kActions) {
        if (entry.name == name) return entry.action;
    }
    return std::nullopt;
}

std::string_view ActionListText(int index) {
    if (index >= 0 && index < kMouseActionCount) return MouseActionText(index);
    if (index >= kMouseActionCount && index < kActionListLength) return kActions[index - kMouseActionCount].text;
    return {};
}

ExtendedAction ExtendedActionAt(int index) {
    if (index >= kMouseActionCount && index < kActionListLength) return kActions[index - kMouseActionCount].action;
    return ExtendedAction::FromRecord;
}

int ActionListIndex(const EventProgram& program, int n) {
    const ExtendedAction action = program.extensions.events[n].action;
    // The extended action is looked at first, because the record then holds a plain move that
    // would select the wrong entry.
    if (action != ExtendedAction::FromRecord) return kMouseActionCount + static_cast<int>(action) - 1;
    const int code = program.eventAction[n];
    return code >= 0 && code < kMouseActionCount ? code : -1;
}

bool IsDrag(ExtendedAction action) {
    return action == ExtendedAction::LeftDrag || action == ExtendedAction::RightDrag;
}

bool IsScroll(ExtendedAction action) {
    return action == ExtendedAction::ScrollUp || action == ExtendedAction::ScrollDown ||
           action == ExtendedAction::ScrollLeft || action == ExtendedAction::ScrollRight;
}

}  // namespace klikomat
