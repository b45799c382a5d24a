/*
 * Keeps the user's settings as whole text files in one per-user folder, worked out from the
 * environment anew at each call. Reading yields nothing when the file cannot be opened; writing
 * first creates the folder and its parents, and throws if it cannot.
 */
#include "platform/system/user_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/configuration_file.h"
#include "platform/posix/safe_save.h"

namespace klikomat {

namespace {

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative value is passed over in favour of HOME.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/klikomat";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/klikomat";
}

}  // namespace

std::optional<std::string> ReadUserSettingsFile(const std::string& name) {
    std::ifstream file(ConfigFolder() + "/" + name);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteUserSettingsFile(const std::string& name, const std::string& text) {
    const std::string folder = ConfigFolder();
    const std::string path = folder + "/" + name;
    // The folder's parents may be missing too (a fresh ~/.config).
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        // For /home/u/.config/klikomat: /home, /home/u, /home/u/.config, then the whole path once
        // no slash is left.
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            throw ConfigurationFileError(ConfigurationFileError::Kind::CannotOpen, path, errno);
        }
        if (slash == std::string::npos) break;
    }
    SaveFileSafely(text, path, 0600);
}

}  // namespace klikomat
