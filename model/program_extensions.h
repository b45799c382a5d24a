#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/event_numbers.h"

namespace klikomat {

// How long a click's button stays down unless an event says otherwise, and the
// longest hold an event may ask for.
constexpr std::int32_t kDefaultHoldMs = 10;
constexpr std::int32_t kMaxHoldMs = 10000;
// The longest wait, in milliseconds, and the widest variations.
constexpr std::int32_t kMaxWaitMs = 86400 * 1000;
constexpr std::int32_t kMaxJitterPixels = 10000;
constexpr std::int32_t kMaxWaitJitterMs = kMaxWaitMs;
// The longest run a duration may ask for: one week.
constexpr std::int64_t kMaxDurationMs = 7LL * 86400 * 1000;
constexpr std::int32_t kMaxRounds = 2147483647;

// The whole-second wait a reader of the 496 lines alone plays for a
// millisecond wait: rounded up, at least one second, so never faster.
constexpr std::int32_t RoundedUpSeconds(std::int32_t milliseconds) {
    return milliseconds <= 1000 ? 1 : milliseconds / 1000 + (milliseconds % 1000 != 0 ? 1 : 0);
}

// Actions beyond the five of an event's record. An event with one of them
// holds 4 (move only) in its record, so a reader of the record alone moves
// there and presses nothing.
enum class ExtendedAction : std::int8_t {
    FromRecord,  // the record's action plays
    MiddleClick,
    MiddleDoubleClick,
    ScrollUp,
    ScrollDown,
    ScrollLeft,
    ScrollRight,
    LeftDrag,
    RightDrag,
};
constexpr int kExtendedActionCount = 9;  // FromRecord included

constexpr std::int32_t kDefaultNotches = 1;
constexpr std::int32_t kMaxNotches = 100;

// What an event has beyond the five values of its record. Every default plays
// and saves exactly as a program without them.
struct EventExtras {
    // The wait in milliseconds when it is not whole seconds; 0 when the
    // record's whole-second wait is the wait.
    std::int32_t waitMs = 0;
    std::int32_t holdMs = kDefaultHoldMs;
    // Each play lands uniformly within this many pixels of the position.
    std::int32_t jitterPixels = 0;
    // Each wait is longer or shorter by up to this many milliseconds.
    std::int32_t waitJitterMs = 0;
    // In place of the record's action unless FromRecord.
    ExtendedAction action = ExtendedAction::FromRecord;
    // Wheel notches of a scroll.
    std::int32_t notches = kDefaultNotches;
    // Where a drag ends.
    std::int16_t toX = 0;
    std::int16_t toY = 0;
    // Acts where the pointer is at that moment, without moving it there.
    bool atPointer = false;

    bool IsDefault() const {
        return waitMs == 0 && holdMs == kDefaultHoldMs && jitterPixels == 0 && waitJitterMs == 0 &&
               action == ExtendedAction::FromRecord && notches == kDefaultNotches && toX == 0 && toY == 0 && !atPointer;
    }
};

// The settings of a program beyond its 496 lines: per event, per run, and
// the keys of a newer version, kept to be written back as they came.
struct ProgramExtensions {
    EventExtras events[kMaxEvents + 1];
    // A run ends after this many rounds; 0: it goes on until stopped.
    std::int32_t rounds = 0;
    // A run ends this long after Start; 0: no limit.
    std::int64_t durationMs = 0;
    // "key=value" lines this version does not know, in the order read.
    std::vector<std::string> unknownLines;

    bool IsDefault() const;
};

}  // namespace klikomat
