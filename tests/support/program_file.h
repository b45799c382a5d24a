#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace klikomat::testing {

// One event of a program written for a test, in the order of its file lines.
struct ProgramEvent {
    int number, x, y, enabled, wait, action;
};

// The saved form of a program holding these events, every other event being
// what a reset leaves (a disabled move to 0, 0 with a one-second wait).
inline std::string ProgramBytes(const std::vector<ProgramEvent>& events, int alwaysOnTop = 0) {
    std::array<std::array<int, 5>, 100> table{};
    for (auto& row : table) row = {0, 0, 0, 1, 4};
    for (const ProgramEvent& e : events) table[e.number] = {e.x, e.y, e.enabled, e.wait, e.action};
    std::string bytes;
    for (int n = 1; n <= 99; ++n) {
        for (int value : table[n]) bytes += std::to_string(value) + "\r\r\n";
    }
    return bytes + std::to_string(alwaysOnTop) + "\r\r\n";
}

// Writes that program into dir and returns its path.
inline std::string WriteProgramFile(const TempDir& dir, const std::vector<ProgramEvent>& events,
                                    int alwaysOnTop = 0) {
    const std::string path = dir.File("program.klk");
    WriteBytes(path, ProgramBytes(events, alwaysOnTop));
    return path;
}

}  // namespace klikomat::testing
