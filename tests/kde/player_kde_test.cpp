// Klikomat --play on a private KDE Plasma desktop, through the remote-desktop
// portal: the backend chosen, and the stop key bound through the desktop's
// shortcuts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/kde_desktop.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wayland_click_recorder.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::KdeDesktop;
using testing::TempDir;

std::vector<std::string> Klikomat(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KLIKOMAT_EXECUTABLE);
    return arguments;
}

// The names of the processes still running on the desktop.
std::vector<std::string> ProcessNames(const KdeDesktop& desktop) {
    std::vector<std::string> names;
    for (pid_t pid : desktop.Survivors()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

// KWin offers no virtual pointer but the portal: it is chosen. (What it
// plays, asking nobody, is in player_actions_kde_test.cpp.)
TEST(BackendChoice, PortalOnKde) {
    KdeDesktop desktop;
    ChildProcess info(Klikomat({"--backend-info"}), desktop.Environment());
    ASSERT_EQ(info.Wait(20s), 0) << info.err;
    EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "Backend: portal");
}

// F8 pressed on the desktop, in whichever program has the keyboard, stops the
// run: the shortcut is offered when the session is made, which is where
// Plasma 5.27 takes it, and never bound by the call that opens System
// Settings there.
TEST(PlayerOnKde, TheStopKeyPressedOnTheDesktopStopsTheRunWithoutOpeningSettings) {
    KdeDesktop desktop;
    testing::WaylandClickRecorder recorder(desktop.Environment(), testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 600, 500, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(recorder.WaitUntil([&](const std::string& out) { return testing::RecordedButtons(out) != ""; }, 20s))
        << player.out << player.err;
    // Bound once the portal has listed the session's shortcuts.
    ASSERT_TRUE(player.WaitUntil([&] { return desktop.Log("portal-kde").find("ListShortcuts called") != std::string::npos; },
                                 20s))
        << desktop.Log("portal-kde");

    // Pressed again should the press come before the shortcut is watched, as
    // a user would.
    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
        desktop.Devices().Tap(KdeDesktop::kF8);
        status = player.Wait(5s);
    }
    ASSERT_EQ(status, 0) << player.out << player.err;
    EXPECT_TRUE(player.out.ends_with("Event Execution Stopped\n")) << player.out;
    EXPECT_EQ(player.err, "");

    const std::string log = desktop.Log("portal-kde");
    const std::size_t created = log.find("GlobalShortcuts: CreateSession called");
    ASSERT_NE(created, std::string::npos) << log;
    EXPECT_NE(log.find("\"shortcuts\"", created), std::string::npos) << "the shortcut was not offered:\n" << log;
    EXPECT_EQ(log.find("BindShortcuts called"), std::string::npos) << log;
    for (const std::string& name : ProcessNames(desktop)) {
        EXPECT_TRUE(name.find("systemsettings") == std::string::npos && name.find("kcmshell") == std::string::npos)
            << name;
    }
}

}  // namespace
}  // namespace klikomat
