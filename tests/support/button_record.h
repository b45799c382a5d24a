#pragma once

#include <chrono>

namespace klikomat::testing {

// One button event as a client of the desktop received it.
struct ButtonRecord {
    bool press = false;
    unsigned button = 0;  // 1 left, 3 right, as X numbers them
    int x = 0;            // screen (layout) position
    int y = 0;
    unsigned long serverTime = 0;                     // the event's millisecond stamp
    std::chrono::steady_clock::time_point received;  // when the client read it

    bool operator==(const ButtonRecord& other) const {
        return press == other.press && button == other.button && x == other.x && y == other.y;
    }
};

}  // namespace klikomat::testing
