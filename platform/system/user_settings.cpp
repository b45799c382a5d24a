/*
 * Keeps the window's run keys as a text of name=value lines in the settings file named by
 * kKeysFile, parsing over the defaults so that a damaged line costs that key alone.
 */
#include "platform/system/user_settings.h"

#include <sstream>
#include <utility>

#include "platform/keys/run_key_name.h"

namespace klikomat {

namespace {

constexpr char kStopWord[] = "stop";
constexpr char kToggleWord[] = "toggle";
constexpr char kHoldWord[] = "hold";
constexpr char kKeysFile[] = "keys";

}  // namespace

std::string FormatUserRunKeys(const UserRunKeys& keys) {
    return std::string(kStopWord) + "=" + keys.stop + "\n" + kToggleWord + "=" + keys.toggle + "\n" + kHoldWord +
           "=" + keys.hold + "\n";
}

UserRunKeys ParseUserRunKeys(const std::string& text) {
    UserRunKeys keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getline removes only the newline, so with CRLF line ends a carriage return would stay on
        // the value and no key name would match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // An empty value passes and means no key, while a missing line keeps the default; of
        // repeated lines the last valid one wins.
        if (name == kStopWord && (value.empty() || IsStopKeyName(value))) keys.stop = std::move(value);
        if (name == kToggleWord && (value.empty() || ParseRunKeyName(value))) keys.toggle = std::move(value);
        if (name == kHoldWord && (value.empty() || ParseRunKeyName(value))) keys.hold = std::move(value);
    }
    return keys;
}

UserRunKeys LoadUserRunKeys() {
    const std::optional<std::string> text = ReadUserSettingsFile(kKeysFile);
    return text ? ParseUserRunKeys(*text) : UserRunKeys{};
}

void SaveUserRunKeys(const UserRunKeys& keys) {
    WriteUserSettingsFile(kKeysFile, FormatUserRunKeys(keys));
}

}  // namespace klikomat
