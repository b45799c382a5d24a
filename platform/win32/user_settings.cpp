#include "platform/system/user_settings.h"

#include <map>

namespace klikomat {

namespace {

// Kept for the process's life only: a store in the user's profile is still to come.
std::map<std::string, std::string>& Kept() {
    static std::map<std::string, std::string> files;
    return files;
}

}  // namespace

std::optional<std::string> ReadUserSettingsFile(const std::string& name) {
    const auto kept = Kept().find(name);
    if (kept == Kept().end()) return std::nullopt;
    return kept->second;
}

void WriteUserSettingsFile(const std::string& name, const std::string& text) {
    Kept()[name] = text;
}

}  // namespace klikomat
