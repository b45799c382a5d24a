/*
 * Peels modifier words off the front of a name at each '+', then takes the rest as a mouse button
 * or as a key that IsStopKeyName accepts. Any other name gives nothing, so a parsed result has
 * either a button or a key, not both. Modifier words match in any case, button names only as
 * spelled here.
 */
#include "platform/keys/run_key_name.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/keys/stop_key.h"

namespace klikomat {

namespace {

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    return lowered;
}

std::optional<unsigned> ModifierOf(std::string_view word) {
    const std::string lowered = Lowered(word);
    if (lowered == "ctrl") return kRunKeyCtrl;
    if (lowered == "alt") return kRunKeyAlt;
    if (lowered == "shift") return kRunKeyShift;
    if (lowered == "super") return kRunKeySuper;
    return std::nullopt;
}

// Buttons 1 and 3 are the run's own clicks, 4 to 7 its wheel.
std::optional<int> ButtonOf(std::string_view word) {
    if (word == "Button2") return 2;
    if (word == "Button8") return 8;
    if (word == "Button9") return 9;
    return std::nullopt;
}

}  // namespace

std::optional<RunKeyName> ParseRunKeyName(const std::string& name) {
    RunKeyName parsed;
    std::string_view rest = name;
    // "plus" alone, or a last part after the last '+', is the key itself.
    for (std::size_t plus = rest.find('+'); plus != std::string_view::npos && plus + 1 < rest.size();
         plus = rest.find('+')) {
        const std::optional<unsigned> modifier = ModifierOf(rest.substr(0, plus));
        // Refuses a repeated modifier, even in another case ("ctrl+Ctrl+F6"), and an empty word,
        // as in "+F6".
        if (!modifier || (parsed.modifiers & *modifier) != 0) return std::nullopt;
        parsed.modifiers |= *modifier;
        rest.remove_prefix(plus + 1);
    }
    if (const std::optional<int> button = ButtonOf(rest)) {
        parsed.button = *button;
        return parsed;
    }
    parsed.key = std::string(rest);
    // A trailing '+' is not split off, so "ctrl+" arrives here whole and is judged as a key name.
    if (parsed.key.empty() || !IsStopKeyName(parsed.key)) return std::nullopt;
    return parsed;
}

std::string RunKeyNamesWanted() {
    return StopKeyNamesWanted() + ", with ctrl+, alt+, shift+ or super+ before it if need be, or a mouse button: "
           "Button2, Button8 (back) or Button9 (forward)";
}

}  // namespace klikomat
