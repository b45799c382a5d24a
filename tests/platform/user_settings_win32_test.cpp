#include "platform/system/user_settings.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/configuration_file.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

// The user's profile, for as long as a test needs it; the process's own again after.
class AppDataFolder {
public:
    explicit AppDataFolder(const std::wstring& folder) {
        if (const wchar_t* old = _wgetenv(L"APPDATA")) m_old = old;
        _wputenv_s(L"APPDATA", folder.c_str());
    }
    ~AppDataFolder() { _wputenv_s(L"APPDATA", m_old.c_str()); }

private:
    std::wstring m_old;
};

// Kept in the user's profile, in a folder made for it, and read back by the
// next start; a profile where the folder cannot be made says which file.
TEST(UserRunKeysStore, KeepsTheKeysInTheUsersProfile) {
    testing::TempDir profile;
    AppDataFolder appData(profile.path().wstring());
    EXPECT_EQ(LoadUserRunKeys(), UserRunKeys{});
    const UserRunKeys chosen{"F12", "alt+F9", "Button2"};
    SaveUserRunKeys(chosen);
    EXPECT_EQ(LoadUserRunKeys(), chosen);
    std::ifstream file(profile.path() / "Klikomat" / "keys", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "stop=F12\ntoggle=alt+F9\nhold=Button2\n");

    testing::TempDir blocked;
    std::ofstream(blocked.path() / "Klikomat") << "a file where the folder would be";
    AppDataFolder blockedData(blocked.path().wstring());
    try {
        SaveUserRunKeys(chosen);
        ADD_FAILURE() << "saved where no folder can be";
    } catch (const ConfigurationFileError& error) {
        EXPECT_NE(error.message().find("Klikomat\\keys"), std::string::npos) << error.message();
    }
    EXPECT_EQ(LoadUserRunKeys(), UserRunKeys{});
}

}  // namespace
}  // namespace klikomat
