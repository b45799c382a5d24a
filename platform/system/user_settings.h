#pragma once

#include <optional>
#include <string>

#include "platform/keys/stop_key.h"

namespace klikomat {

// The window's run keys as the user chose them in Options > Keys...: kept
// with the user, not in a program file. Empty: no such key.
struct UserRunKeys {
    std::string stop = kDefaultStopKeyName;
    std::string toggle;
    std::string hold;

    bool operator==(const UserRunKeys&) const = default;
};

// The settings file's text, one "name=value" line each. A line that is not
// one of them, or a name no key has, leaves that key at its default.
std::string FormatUserRunKeys(const UserRunKeys& keys);
UserRunKeys ParseUserRunKeys(const std::string& text);

// $XDG_CONFIG_HOME/klikomat/keys, under ~/.config without it; on Windows
// %APPDATA%\Klikomat\keys.
UserRunKeys LoadUserRunKeys();
// Saves safely (SaveFileSafely), making the folder if need be. Throws
// ConfigurationFileError naming the file.
void SaveUserRunKeys(const UserRunKeys& keys);

// Each system's store of the user's settings files, by name ("keys"):
// nothing for a file that is not there or cannot be read.
std::optional<std::string> ReadUserSettingsFile(const std::string& name);
void WriteUserSettingsFile(const std::string& name, const std::string& text);

}  // namespace klikomat
