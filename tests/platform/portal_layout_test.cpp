// The portal backend's own rules, without a desktop: which monitor's stream
// takes a position, the layout's extent, where the restore token is kept.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>

#include "platform/portal/portal_session.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Two monitors side by side, the right one lower and smaller, as a user's
// layout may place them.
const std::vector<PortalStream> kSideBySide = {
    {41, {0, 0}, {1024, 768}},
    {42, {1024, 100}, {800, 600}},
};

TEST(PortalTarget, GoesToTheMonitorThatHoldsThePixel) {
    struct Case {
        ScreenPoint pixel;
        std::size_t stream;
        double x, y;
    };
    const Case cases[] = {
        {{0, 0}, 0, 0, 0},
        {{1023, 767}, 0, 1023, 767},
        {{1024, 100}, 1, 0, 0},       // the first pixel of the second monitor
        {{1823, 699}, 1, 799, 599},   // its last
        {{1500, 400}, 1, 476, 300},
        // Outside every monitor: the nearest pixel of the nearest one.
        {{1500, 50}, 1, 476, 0},      // above the lower monitor
        {{1100, 750}, 1, 76, 599},    // below it, nearer than the first
        {{-5, -5}, 0, 0, 0},
        {{5000, 300}, 1, 799, 200},
        {{1023, 800}, 0, 1023, 767},
    };
    for (const Case& c : cases) {
        const PortalTarget target = TargetFor(kSideBySide, c.pixel);
        EXPECT_EQ(target.stream, c.stream) << c.pixel.x << "," << c.pixel.y;
        EXPECT_EQ(target.x, c.x) << c.pixel.x << "," << c.pixel.y;
        EXPECT_EQ(target.y, c.y) << c.pixel.x << "," << c.pixel.y;
    }
}

TEST(PortalTarget, LayoutExtentReachesTheFurthestEdges) {
    EXPECT_EQ(LayoutExtent(kSideBySide).width, 1824);
    EXPECT_EQ(LayoutExtent(kSideBySide).height, 768);
    EXPECT_EQ(LayoutExtent({{1, {0, 0}, {1024, 768}}}).width, 1024);
}

class RestoreToken : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
            const char* value = getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    TempDir m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// XDG_STATE_HOME when it is an absolute path, ~/.local/state otherwise.
TEST_F(RestoreToken, LivesUnderTheStateDirectory) {
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_STATE_HOME", "/var/state", 1);
    EXPECT_EQ(PortalRestoreTokenFile(), "/var/state/klikomat/portal-restore-token");
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(PortalRestoreTokenFile(), "/home/someone/.local/state/klikomat/portal-restore-token");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(PortalRestoreTokenFile(), "/home/someone/.local/state/klikomat/portal-restore-token");
}

// Saved where it is read back, replacing the previous one, in a directory and
// a file of the user's alone.
TEST_F(RestoreToken, RoundTripsPrivately) {
    setenv("XDG_STATE_HOME", m_dir.File("state").c_str(), 1);
    EXPECT_EQ(ReadRestoreToken(), std::nullopt);
    SaveRestoreToken("first-token");
    SaveRestoreToken("9f7c1f4e-second");
    EXPECT_EQ(ReadRestoreToken(), "9f7c1f4e-second");

    struct stat info {};
    ASSERT_EQ(stat(PortalRestoreTokenFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(PortalRestoreTokenFile().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(PortalRestoreTokenFile().string() + ".new"));
    // Nothing else is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PortalRestoreTokenFile().parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A token that cannot be saved is not kept, quietly: the next run asks again.
// What stands in the way is left as it was.
TEST_F(RestoreToken, ASaveThatCannotBeMadeKeepsNothing) {
    struct Case {
        const char* name;
        const char* blocker;  // a file where a folder must be; the state folder is "state"
    };
    const Case cases[] = {
        {"the state folder is a file", "state"},
        {"the token's folder is a file", "state/klikomat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directories(std::filesystem::path(dir.File(c.blocker)).parent_path());
        WriteBytes(dir.File(c.blocker), "in the way\n");
        setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
        SaveRestoreToken("a-token");
        EXPECT_EQ(ReadRestoreToken(), std::nullopt);
        EXPECT_EQ(ReadBytes(dir.File(c.blocker)), "in the way\n");
    }
}

}  // namespace
}  // namespace klikomat
