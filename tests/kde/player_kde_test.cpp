// Klikomat --play on a private KDE Plasma desktop, through the remote-desktop
// portal: the backend chosen, and the stop key bound through the desktop's
// shortcuts.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/kde_desktop.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wayland_click_recorder.h"
#include "tests/support/wayland_compositor.h"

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

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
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

// The start/stop and hold keys, each a shortcut of its own offered when its
// session is made: F9 starts the run that waits for it and pauses it; F10
// plays it while held, and its release pauses it again.
TEST(PlayerOnKde, TheStartStopAndHoldKeysDriveTheRunThroughTheDesktopsShortcuts) {
    KdeDesktop desktop;
    testing::WaylandClickRecorder recorder(desktop.Environment(), testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 600, 500, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file, "--toggle-key", "F9", "--hold-key", "F10"}), desktop.Environment());
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to start\n", 20s)) << player.err;
    // The stop, start/stop and hold keys' sessions, each listed once bound.
    ASSERT_TRUE(player.WaitUntil(
        [&] { return Count(desktop.Log("portal-kde"), "ListShortcuts called") >= 3; }, 20s))
        << desktop.Log("portal-kde");
    const auto pressUntil = [&](const std::function<void()>& press, const std::string& said, std::size_t times) {
        for (int attempt = 0; attempt < 5 && Count(player.out, said) < times; ++attempt) {
            press();
            player.WaitUntil([&] { return Count(player.out, said) >= times; }, 5s);
        }
        return Count(player.out, said) >= times;
    };

    ASSERT_TRUE(pressUntil([&] { desktop.Devices().Tap(KdeDesktop::kF9); }, "Resumed\n", 1)) << player.out;
    ASSERT_TRUE(recorder.WaitUntil([&](const std::string& out) { return testing::RecordedButtons(out) != ""; }, 20s))
        << player.out << player.err;
    ASSERT_TRUE(pressUntil([&] { desktop.Devices().Tap(KdeDesktop::kF9); }, "Paused: press F9 to resume\n", 1))
        << player.out;

    ASSERT_TRUE(pressUntil([&] { desktop.Devices().Press(KdeDesktop::kF10); }, "Resumed\n", 2)) << player.out;
    desktop.Devices().Release(KdeDesktop::kF10);
    ASSERT_TRUE(player.WaitUntil([&] { return Count(player.out, "Paused: press F9 to resume\n") >= 2; }, 20s))
        << player.out;

    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
        desktop.Devices().Tap(KdeDesktop::kF8);
        status = player.Wait(5s);
    }
    ASSERT_EQ(status, 0) << player.out << player.err;
    EXPECT_EQ(Count(player.out, "Resumed\n"), 2u) << player.out;
    EXPECT_EQ(player.err, "");
    const std::string log = desktop.Log("portal-kde");
    EXPECT_EQ(log.find("BindShortcuts called"), std::string::npos) << log;
}

// A compositor that grabs no key for a program but whose session's portal
// binds shortcuts (Hyprland's) gets its keys there: Klikomat on sway, its
// session bus the KDE desktop's, whose portal binds F9 and F8; the keys are
// pressed on the KDE desktop's keyboard and the clicks land on sway.
TEST(PlayerOnSwayWithAShortcutsPortal, BindsItsKeysThroughThePortal) {
    KdeDesktop desktop;
    testing::SwayServer sway;
    std::vector<std::pair<std::string, std::string>> environment = sway.Environment();
    environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", desktop.BusAddress());
    testing::WaylandClickRecorder recorder(sway.Environment(), testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 600, 500, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file, "--toggle-key", "F9"}), environment);
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to start\n", 20s)) << player.err;
    // The stop key's session and the start/stop key's.
    ASSERT_TRUE(player.WaitUntil(
        [&] { return Count(desktop.Log("portal-kde"), "ListShortcuts called") >= 2; }, 20s))
        << desktop.Log("portal-kde") << player.err;

    for (int attempt = 0; attempt < 5 && player.out.find("Resumed\n") == std::string::npos; ++attempt) {
        desktop.Devices().Tap(KdeDesktop::kF9);
        player.WaitForOutput("Resumed\n", 5s);
    }
    ASSERT_TRUE(recorder.WaitUntil([&](const std::string& out) { return testing::RecordedButtons(out) != ""; }, 20s))
        << player.out << player.err;
    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
        desktop.Devices().Tap(KdeDesktop::kF8);
        status = player.Wait(5s);
    }
    ASSERT_EQ(status, 0) << player.out << player.err;
    EXPECT_EQ(player.err, "");
}

}  // namespace
}  // namespace klikomat
