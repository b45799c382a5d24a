/*
 * Checks the user's run keys first as text, parsed and formatted without a file, then as the file
 * the store keeps under XDG_CONFIG_HOME, which has to be set before the first load.
 */
#include "platform/system/user_settings.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace klikomat {
namespace {

TEST(UserRunKeysText, ReadsWhatItWritesAndKeepsDefaultsForWhatItCannotRead) {
    const struct {
        const char* text;
        UserRunKeys keys;
    } cases[] = {
        {"", {}},
        {"stop=Pause\ntoggle=ctrl+F6\nhold=Button8\n", {"Pause", "ctrl+F6", "Button8"}},
        {"stop=\r\ntoggle=F9\r\n", {"", "F9", ""}},                // a stop key cleared; CR LF lines
        {"stop=NoSuchKey\ntoggle=Button4\nhold\n", {}},            // names no key has
        {"# a note\nhold=shift+Scroll_Lock\nother=F2\n", {"F8", "", "shift+Scroll_Lock"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseUserRunKeys(c.text), c.keys) << c.text;
        // What is written must read back the same. The cleared stop key is the hard case: if its
        // empty value were left out of the text, parsing would bring back the default F8.
        EXPECT_EQ(ParseUserRunKeys(FormatUserRunKeys(c.keys)), c.keys) << c.text;
    }
}

// Saved under XDG_CONFIG_HOME, into folders made for it, and read back by
// the next start.
TEST(UserRunKeysStore, KeepsTheKeysUnderTheUsersConfigFolder) {
    char base[] = "/tmp/klikomat-settings-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string config = std::string(base) + "/fresh/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Nothing exists below the temporary folder yet, so a missing file has to load as the
    // defaults.
    EXPECT_EQ(LoadUserRunKeys(), UserRunKeys{});
    const UserRunKeys chosen{"F12", "alt+F9", "Button2"};
    SaveUserRunKeys(chosen);
    EXPECT_EQ(LoadUserRunKeys(), chosen);
    std::ifstream file(config + "/klikomat/keys");
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "stop=F12\ntoggle=alt+F9\nhold=Button2\n");
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace klikomat
