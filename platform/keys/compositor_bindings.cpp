/*
 * Writes four bindsym lines: one for the stop key, one for the toggle key and two for the hold
 * key, whose press runs --resume and whose release runs --pause. Each name is parsed as a run key
 * and put together again in sway's words.
 */
#include "platform/keys/compositor_bindings.h"

#include <optional>
#include <utility>

#include "platform/keys/run_key_name.h"

namespace klikomat {

namespace {

// A run key's name as sway's bindsym takes it ("ctrl+F6" is "Ctrl+F6", the
// back button "button8", which needs --whole-window to be heard over windows).
std::string SwayCombo(const std::string& name, const char* usual, std::string& flags) {
    const std::optional<RunKeyName> key = ParseRunKeyName(name.empty() ? usual : name);
    // A name that does not parse falls back to the usual one. The recursion ends only if usual
    // itself parses, so it must be a valid run key name.
    if (!key) return SwayCombo(usual, usual, flags);
    std::string combo;
    // The table's order sets the order in the result, whatever the user typed: "shift+ctrl+F6"
    // becomes "Ctrl+Shift+F6".
    const std::pair<unsigned, const char*> modifiers[] = {
        {kRunKeyCtrl, "Ctrl+"}, {kRunKeyAlt, "Mod1+"}, {kRunKeyShift, "Shift+"}, {kRunKeySuper, "Mod4+"}};
    for (const auto& [modifier, word] : modifiers) {
        if (key->modifiers & modifier) combo += word;
    }
    if (key->button != 0) {
        flags += "--whole-window ";
        return combo + "button" + std::to_string(key->button);
    }
    return combo + key->key;
}

std::string Line(const std::string& flags, const std::string& combo, const std::string& command, const char* verb) {
    return "bindsym " + flags + combo + " exec " + command + " " + verb + "\n";
}

}  // namespace

std::string SwayBindLines(const std::string& command, const std::string& stopKey, const std::string& toggleKey,
                          const std::string& holdKey) {
    // A path with a space would split the exec's command.
    const std::string quoted = command.find(' ') == std::string::npos ? command : "'" + command + "'";
    std::string stopFlags = "--no-repeat ";
    const std::string stop = SwayCombo(stopKey, "F8", stopFlags);
    std::string toggleFlags = "--no-repeat ";
    const std::string toggle = SwayCombo(toggleKey, "F6", toggleFlags);
    std::string holdFlags;
    const std::string hold = SwayCombo(holdKey, "F7", holdFlags);
    // The flags are complete only after the SwayCombo calls above, which may add to them. With an
    // empty holdKey the last line binds "--release F7" to --pause.
    return Line(stopFlags, stop, quoted, "--stop") + Line(toggleFlags, toggle, quoted, "--toggle") +
           Line(holdFlags, hold, quoted, "--resume") + Line(holdFlags + "--release ", hold, quoted, "--pause");
}

}  // namespace klikomat
