/*
 * Reads and writes small text files in the user's settings folder, which is looked up in the
 * environment at each call. Reading answers nullopt when there is no folder, the file does not
 * open, or it is not a disk file of plausible size. Writing throws ConfigurationFileError when
 * there is no folder or it cannot be made, and otherwise leaves the file itself to SaveFileSafely.
 */
#include "platform/system/user_settings.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "model/configuration_file.h"
#include "platform/win32/safe_save.h"
#include "platform/win32/wide_text.h"

namespace klikomat {

namespace {

// %APPDATA%\Klikomat: the user's roaming profile, where Windows programs keep
// their settings; empty where the profile has none.
std::wstring SettingsFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0') return {};
    return std::wstring(appData) + L"\\Klikomat";
}

}  // namespace

std::optional<std::string> ReadUserSettingsFile(const std::string& name) {
    const std::wstring folder = SettingsFolder();
    if (folder.empty()) return std::nullopt;
    const std::wstring path = folder + L"\\" + WideText(name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    // A settings file is a few lines: a device, or a file far longer, is no
    // file of ours.
    constexpr std::size_t kMostBytes = 65536;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    // The device test comes first, since ReadFile could wait on a device. The size is tested
    // before each read, so the text passes the limit by one buffer at most: 65536 bytes are still
    // accepted, 65537 are refused below.
    while (disk && text.size() <= kMostBytes && ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    if (!disk || text.size() > kMostBytes) return std::nullopt;
    return text;
}

void WriteUserSettingsFile(const std::string& name, const std::string& text) {
    const std::wstring folder = SettingsFolder();
    const std::string path = Utf8Text(folder) + "\\" + name;
    if (folder.empty()) {
        throw ConfigurationFileError(ConfigurationFileError::Kind::CannotOpen, "%APPDATA%\\Klikomat\\" + name,
                                     std::string("the user's profile has no APPDATA folder"));
    }
    // A folder that exists already is no failure. Only the last folder of the path is made here:
    // APPDATA itself must exist.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        throw ConfigurationFileError(ConfigurationFileError::Kind::CannotOpen, path, SystemMessage(GetLastError()));
    }
    SaveFileSafely(text, path);
}

}  // namespace klikomat
