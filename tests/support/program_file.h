#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/event_program.h"
#include "tests/support/temp_dir.h"

namespace klikomat::testing {

// One event of a program written for a test, in the order of its file lines.
// The action is the file's code: any number, or a MouseAction.
struct ProgramEvent {
    int number, x, y, enabled, wait, action;

    constexpr ProgramEvent(int number, int x, int y, int enabled, int wait, int action)
        : number(number), x(x), y(y), enabled(enabled), wait(wait), action(action) {}
    constexpr ProgramEvent(int number, int x, int y, int enabled, int wait, MouseAction action)
        : ProgramEvent(number, x, y, enabled, wait, static_cast<int>(action)) {}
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

// The extension block holding these settings ("event.1.hold_ms=0"), as a
// file holds it after its 496 lines: ProgramBytes(...) + ExtensionBlock(...).
inline std::string ExtensionBlock(const std::vector<std::string>& settings) {
    std::string block = "[Klikomat extensions 1]\r\r\n";
    for (const std::string& setting : settings) block += setting + "\r\r\n";
    return block;
}

// Writes that program into dir and returns its path.
inline std::string WriteProgramFile(const TempDir& dir, const std::vector<ProgramEvent>& events,
                                    int alwaysOnTop = 0) {
    const std::string path = dir.File("program.klk");
    WriteBytes(path, ProgramBytes(events, alwaysOnTop));
    return path;
}

// The button lines a recorder prints for these events, one "press B at X,Y"
// and one "release B at X,Y" per click (button 1 left, 3 right).
inline std::string ExpectedButtons(const std::vector<ProgramEvent>& events) {
    std::string text;
    for (const ProgramEvent& e : events) {
        const auto action = static_cast<MouseAction>(e.action);
        if (action == MouseAction::MoveOnly) continue;
        const bool left = action == MouseAction::LeftClick || action == MouseAction::LeftDoubleClick;
        const std::string button = left ? "1" : "3";
        const int clicks = (action == MouseAction::LeftDoubleClick || action == MouseAction::RightDoubleClick) ? 2 : 1;
        const std::string at = " at " + std::to_string(e.x) + "," + std::to_string(e.y) + "\n";
        for (int i = 0; i < clicks; ++i) text += "press " + button + at + "release " + button + at;
    }
    return text;
}

}  // namespace klikomat::testing
