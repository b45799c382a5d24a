#pragma once

#include <optional>
#include <string>

namespace klikomat {

// Modifiers a run key may need held with it.
enum RunKeyModifier : unsigned {
    kRunKeyCtrl = 1u << 0,
    kRunKeyAlt = 1u << 1,
    kRunKeyShift = 1u << 2,
    kRunKeySuper = 1u << 3,
};

// A start/stop or hold key as the user names it: "F9", "ctrl+F6",
// "Shift+Alt+Pause", or a mouse button: "Button2", "Button8" (back),
// "Button9" (forward). The modifier words are case-insensitive; the key is
// a name the stop key could take (IsStopKeyName).
struct RunKeyName {
    unsigned modifiers = 0;
    std::string key;  // empty for a button
    int button = 0;   // 2, 8 or 9; 0 for a key
};

// Nothing when name is no such key. Needs no display.
std::optional<RunKeyName> ParseRunKeyName(const std::string& name);
// What a refused name should have been, to follow "--toggle-key needs ".
std::string RunKeyNamesWanted();

}  // namespace klikomat
