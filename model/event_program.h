#pragma once

#include <cstdint>
#include <string_view>

#include "model/event_numbers.h"
#include "model/program_extensions.h"

namespace klikomat {
constexpr std::int32_t kMaxWaitSeconds = 86400;
constexpr std::int32_t kDefaultWaitSeconds = 1;
constexpr std::int32_t kTaughtWaitSeconds = 10;

// Action codes; each code is also the index of its text in the editor's list.
enum class MouseAction : std::int16_t {
    LeftClick = 0,
    LeftDoubleClick = 1,
    RightClick = 2,
    RightDoubleClick = 3,
    MoveOnly = 4,
};
constexpr int kMouseActionCount = 5;

// The list text of an action code, or an empty view for a code outside 0 to 4.
std::string_view MouseActionText(int code);

// A wait as the editor's wait box keeps it: anything above one day becomes one day.
constexpr std::int32_t CapWait(std::int32_t seconds) {
    return seconds > kMaxWaitSeconds ? kMaxWaitSeconds : seconds;
}

// The event table: five parallel arrays over event numbers 1 to 99 (index 0 is
// unused) and the scalars the editor and the scheduler share. Plain values only,
// copyable, so a load can be read into a scratch copy first.
struct EventProgram {
    std::int16_t eventAction[kMaxEvents + 1] = {};
    std::int32_t eventWait[kMaxEvents + 1] = {};
    std::int16_t eventEnabled[kMaxEvents + 1] = {};
    std::int16_t eventY[kMaxEvents + 1] = {};
    std::int16_t eventX[kMaxEvents + 1] = {};

    std::int16_t alwaysOnTop = 0;
    std::uint8_t stopped = 0;
    std::uint8_t capturing = 0;
    std::int16_t firstEvent = 0;
    std::int16_t nextEvent = 0;
    std::int16_t currentEvent = 0;
    std::int32_t screenHeight = 0;
    std::int32_t screenWidth = 0;
    std::int32_t cursorX = 0;
    std::int32_t cursorY = 0;

    // Millisecond waits, holds, variation and run limits: what the program has
    // beyond the table, all at their defaults unless a file or the user set them.
    ProgramExtensions extensions;

    // Every event becomes a disabled move to 0, 0 with a one-second wait and
    // no extras, and the run limits go; the option, the run bookmarks, the
    // cursor and the screen size are kept.
    void ResetProgram();

    void SelectEvent(int n);
    void SetEventX(std::int32_t value);
    void SetEventY(std::int32_t value);
    // A wait in whole seconds; the event's millisecond wait goes.
    void SetEventWait(std::int32_t value);
    // A wait in milliseconds (1 to kMaxWaitMs). Whole seconds are kept as
    // whole seconds; otherwise the record's wait becomes the wait rounded up
    // to whole seconds, what a reader of the record alone plays.
    void SetEventWaitMs(std::int32_t milliseconds);
    // The same for event n.
    void SetWaitMs(int n, std::int32_t milliseconds);
    // The action list's index: the record's code for its five actions, an
    // extended action (and a move in the record) for the entries after them.
    void SetEventAction(std::int32_t code);
    // 0 when the flag was exactly 1, otherwise 1 (a flag of 2 from a file becomes 1).
    void ToggleEventEnabled();
    // The teaching click: the current event takes the cursor position of the last
    // tick, is enabled, and becomes a left click with a ten-second wait.
    void RecordCapturedPosition();
    // Event n's drag ends at the cursor position of the last tick; nothing
    // else of the event changes.
    void RecordCapturedDragEnd(int n);
    // Caps the stored wait of event n as showing it in the editor does (a
    // millisecond wait is never above the cap).
    void CapEventWait(int n);

    // Lowest event number with a non-zero flag, or 100 when there is none.
    int FindFirstEnabled() const;
    // True when an event with a flag of exactly 1 has a wait of exactly 0.
    bool HasEnabledZeroWait() const;
};

// The one event table of the process: zeroed at start-up, reset by the window.
EventProgram& TheEventProgram();

}  // namespace klikomat
