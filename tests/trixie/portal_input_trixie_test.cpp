// Klikomat --play on today's desktops of Debian 13 (GNOME 48, Plasma 6.3),
// run inside the system of scripts/trixie_root.sh: clicks through the
// portal's input stream (libei) or, without libei, its Notify* calls, and
// the stop key bound through the standard global shortcuts portal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gnome_shell_desktop.h"
#include "tests/support/kde_desktop.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/pointer_record.h"
#include "tests/support/portal_calls.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wayland_click_recorder.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::GnomeShellDesktop;
using testing::KdeDesktop;
using testing::MutterDesktop;
using testing::PortalCalls;
using testing::PrivateDesktop;
using testing::TempDir;
using Event = testing::ProgramEvent;

constexpr char kRemoteDesktop[] = "org.freedesktop.portal.RemoteDesktop";
constexpr char kGlobalShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kWaiting[] = "Waiting for permission to control the pointer\n";

// Klikomat as the user runs it; withoutLibei: on a system where libei's
// library cannot be loaded (hidden in a mount namespace of the player's own).
std::vector<std::string> Klikomat(std::vector<std::string> arguments, bool withoutLibei = false) {
    arguments.insert(arguments.begin(), KLIKOMAT_EXECUTABLE);
    if (withoutLibei) {
        arguments.insert(arguments.begin(),
                         {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                          "mount --bind /dev/null \"$(realpath /usr/lib/x86_64-linux-gnu/libei.so.1)\" && exec \"$@\"",
                          "sh"});
    }
    return arguments;
}

// KWin 6 casts the screen (and so lets the portal place the pointer) only
// when it composites with OpenGL, on a DRM render node: without one, its
// portal refuses every remote desktop session.
bool KwinCanCast() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}
constexpr char kNoRenderNode[] =
    "no DRM render node (/dev/dri/renderD*) here: KWin 6 has no screen cast without one, so its portal opens no "
    "remote desktop session";

// What the player wrote to its standard error, but for the word that a
// desktop without gnome-shell (bare mutter) did not bind the stop key.
std::string ErrorsBeyondTheStopKey(std::string err) {
    constexpr std::string_view unbound =
        "Stop key F8 was not bound by the desktop; Klikomat --stop still stops the run\n";
    if (const std::size_t at = err.find(unbound); at != std::string::npos) err.erase(at, unbound.size());
    return err;
}

// The names of the processes still running on the desktop.
std::vector<std::string> ProcessNames(const PrivateDesktop& desktop) {
    std::vector<std::string> names;
    for (pid_t pid : desktop.Survivors()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

enum class Desktop { Gnome, Kde };

struct InputCase {
    const char* name;
    Desktop desktop;
    bool libei;
};

std::ostream& operator<<(std::ostream& out, const InputCase& c) { return out << c.name; }

class PlayerInputOnTrixie : public ::testing::TestWithParam<InputCase> {};

// Every action lands with the right button on its taught pixel of a native
// Wayland window, whichever way the events travel; with libei they go
// through the input stream, and no Notify* call reaches the portal; without
// it, one call per move and button goes, as on Debian 12.
TEST_P(PlayerInputOnTrixie, LandsEveryActionOnItsTaughtPixel) {
    const InputCase& c = GetParam();
    if (c.desktop == Desktop::Kde && !KwinCanCast()) GTEST_SKIP() << kNoRenderNode;
    const std::vector<Event> events = {
        {1, 300, 200, 1, 1, MouseAction::LeftClick},
        {2, 1023, 767, 1, 1, MouseAction::RightClick},
        {3, 17, 401, 1, 1, MouseAction::LeftDoubleClick},
        {4, 0, 0, 1, 1, MouseAction::RightDoubleClick},
    };
    const std::string expected = testing::ExpectedButtons(events);
    std::unique_ptr<PrivateDesktop> desktop;
    if (c.desktop == Desktop::Gnome) {
        desktop = std::make_unique<MutterDesktop>();
    } else {
        desktop = std::make_unique<KdeDesktop>();
    }
    PortalCalls calls(desktop->BusAddress(), kRemoteDesktop);
    auto recorder = std::make_unique<testing::WaylandClickRecorder>(desktop->Environment(),
                                                                    testing::RecorderSurface::Window);
    TempDir dir;
    ChildProcess player(Klikomat({"--play", testing::WriteProgramFile(dir, events), "--rounds", "1"}, !c.libei),
                        desktop->Environment());
    if (c.desktop == Desktop::Gnome) {
        ASSERT_TRUE(player.WaitForOutput(kWaiting, 20s)) << player.out << player.err;
        ASSERT_TRUE(recorder->WaitForOutput("deactivated\n", 10s)) << "the portal's question never showed";
        static_cast<MutterDesktop&>(*desktop).GiveConsent();
    }
    ASSERT_EQ(player.Wait(30s), 0) << player.out << player.err;
    const std::size_t count = static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n'));
    ASSERT_TRUE(recorder->WaitForButtons(count, 10s)) << recorder->Output();
    EXPECT_EQ(recorder->Buttons(), expected);
    EXPECT_EQ(ErrorsBeyondTheStopKey(player.err), "");
    if (c.libei) {
        EXPECT_EQ(calls.Count("ConnectToEIS"), 1) << calls.Summary();
        EXPECT_EQ(calls.Summary("Notify"), "");
    } else {
        EXPECT_EQ(calls.Count("ConnectToEIS"), 0) << calls.Summary();
        // A click is a press and a release; a double click two of each.
        EXPECT_EQ(calls.Count("NotifyPointerButton"), 2 * (1 + 1 + 2 + 2)) << calls.Summary();
        EXPECT_GE(calls.Count("NotifyPointerMotionAbsolute"), 4) << calls.Summary();
    }
}

INSTANTIATE_TEST_SUITE_P(, PlayerInputOnTrixie,
                         ::testing::Values(InputCase{"Gnome48WithLibei", Desktop::Gnome, true},
                                           InputCase{"Gnome48WithoutLibei", Desktop::Gnome, false},
                                           InputCase{"Plasma6WithLibei", Desktop::Kde, true},
                                           InputCase{"Plasma6WithoutLibei", Desktop::Kde, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The middle button, the wheel's notches and a drag travel the input stream
// too: the button and the notches on their pixels, the drag pressed at its
// start and released at its end, its moves on the way in order.
TEST(PlayerOnGnome48, PlaysTheMiddleButtonTheWheelAndADragThroughTheInputStream) {
    const std::vector<Event> events = {
        {1, 400, 300, 1, 1, MouseAction::MoveOnly},
        {2, 512, 384, 1, 1, MouseAction::MoveOnly},
        {3, 900, 51, 1, 1, MouseAction::MoveOnly},
        {4, 100, 200, 1, 1, MouseAction::MoveOnly},
    };
    const std::vector<std::string> settings = {
        "event.1.action=middle-click", "event.1.wait_ms=200", "event.2.action=scroll-down", "event.2.notches=3",
        "event.2.wait_ms=200", "event.3.action=scroll-left", "event.3.wait_ms=200", "event.4.action=left-drag",
        "event.4.to_x=600", "event.4.to_y=450", "event.4.hold_ms=100", "event.4.wait_ms=200",
    };
    const std::vector<std::string> path = {"150,225", "200,250", "250,275", "300,300", "350,325",
                                           "400,350", "450,375", "500,400", "550,425", "600,450"};
    MutterDesktop desktop;
    PortalCalls calls(desktop.BusAddress(), kRemoteDesktop);
    auto recorder = std::make_unique<testing::WaylandClickRecorder>(desktop.Environment(),
                                                                    testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = dir.File("program.klk");
    testing::WriteBytes(file, testing::ProgramBytes(events) + testing::ExtensionBlock(settings));

    ChildProcess player(Klikomat({"--play", file, "--rounds", "1"}), desktop.Environment());
    ASSERT_TRUE(player.WaitForOutput(kWaiting, 20s)) << player.out << player.err;
    ASSERT_TRUE(recorder->WaitForOutput("deactivated\n", 10s)) << "the portal's question never showed";
    desktop.GiveConsent();
    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    ASSERT_TRUE(recorder->WaitForButtons(4, 10s)) << recorder->Output();
    std::string actions;
    std::vector<std::string> moves;
    std::istringstream lines(testing::DescribePointer(recorder->Pointer()));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("move to ", 0) == 0) {
            moves.push_back(line.substr(8));
        } else {
            actions += line + "\n";
        }
    }
    EXPECT_EQ(actions,
              "press 2 at 400,300\nrelease 2 at 400,300\nscroll down 3 at 512,384\nscroll left 1 at 900,51\n"
              "press 1 at 100,200\nrelease 1 at 600,450\n");
    auto onPath = path.begin();
    for (const std::string& move : moves) {
        onPath = std::find(onPath, path.end(), move);
        ASSERT_NE(onPath, path.end()) << move << " is not on the way, or out of order:\n" << recorder->Output();
    }
    EXPECT_EQ(calls.Count("ConnectToEIS"), 1) << calls.Summary();
    EXPECT_EQ(calls.Summary("Notify"), "");
    EXPECT_EQ(ErrorsBeyondTheStopKey(player.err), "");
}

// Presses the desktop's key until the player ends (a press that comes before
// the shortcut is watched is pressed again, as a user would); its status.
template <typename Press>
std::optional<int> PressUntilStopped(ChildProcess& player, Press press) {
    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
        press();
        status = player.Wait(5s);
    }
    return status;
}

// F8 pressed on Plasma 6, in whichever program has the keyboard, stops the
// run: bound through the standard BindShortcuts, with no System Settings
// window (Plasma 5's backend opened one).
TEST(PlayerOnPlasma6, TheStopKeyPressedOnTheDesktopStopsTheRun) {
    if (!KwinCanCast()) GTEST_SKIP() << kNoRenderNode;
    KdeDesktop desktop;
    PortalCalls calls(desktop.BusAddress(), kGlobalShortcuts);
    auto recorder = std::make_unique<testing::WaylandClickRecorder>(desktop.Environment(),
                                                                    testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 600, 500, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(recorder->WaitUntil([&](const std::string& out) { return testing::RecordedButtons(out) != ""; }, 20s))
        << player.out << player.err;
    ASSERT_TRUE(player.WaitUntil([&] { return calls.Count("BindShortcuts") == 1; }, 20s)) << calls.Summary();

    ASSERT_EQ(PressUntilStopped(player, [&] { desktop.Devices().Tap(KdeDesktop::kF8); }), 0)
        << player.out << player.err;
    EXPECT_TRUE(player.out.ends_with("Event Execution Stopped\n")) << player.out;
    EXPECT_EQ(player.err, "");
    for (const std::string& name : ProcessNames(desktop)) {
        EXPECT_TRUE(name.find("systemsettings") == std::string::npos && name.find("kcmshell") == std::string::npos)
            << name;
    }
}

// On GNOME 48 the shell binds the key once the user adds it in the dialog
// its settings show; F8 then stops the run.
TEST(PlayerOnGnome48, TheStopKeyAddedInTheShellsDialogStopsTheRun) {
    GnomeShellDesktop desktop;
    PortalCalls calls(desktop.BusAddress(), kGlobalShortcuts);
    auto recorder = std::make_unique<testing::WaylandClickRecorder>(desktop.Environment(),
                                                                    testing::RecorderSurface::Window);
    TempDir dir;
    // Clicks away from the dialogs, with time between for the test's own.
    const std::string file = testing::WriteProgramFile(dir, {{1, 100, 700, 1, 2, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(player.WaitForOutput(kWaiting, 20s)) << player.out << player.err;
    ASSERT_TRUE(recorder->WaitForOutput("deactivated\n", 10s)) << "the portal's question never showed";
    desktop.GiveConsent();
    ASSERT_TRUE(recorder->WaitUntil([&](const std::string& out) { return testing::RecordedButtons(out) != ""; }, 20s))
        << player.out << player.err;
    // The shortcuts dialog takes the activation from the recorder again.
    ASSERT_TRUE(player.WaitUntil([&] { return calls.Count("BindShortcuts") == 1; }, 20s)) << calls.Summary();
    ASSERT_TRUE(recorder->WaitUntil(
        [&](const std::string& out) {
            const std::size_t deactivated = out.rfind("deactivated\n");
            return deactivated != std::string::npos && deactivated > out.rfind("\nactivated\n");
        },
        20s))
        << recorder->Output();
    // Added again should the clicks come before the dialog takes them (seen
    // on a busy machine: the dialog still up, nothing added).
    for (int attempt = 0; attempt < 3 && calls.Count("ListShortcuts") < 2; ++attempt) {
        desktop.AddShortcuts();
        player.WaitUntil([&] { return calls.Count("ListShortcuts") >= 2; }, 10s);
    }
    ASSERT_GE(calls.Count("ListShortcuts"), 2)
        << calls.Summary() << player.err << desktop.Log("portal") << desktop.Log("portal-gnome") << recorder->Output();

    ASSERT_EQ(PressUntilStopped(player, [&] { desktop.Pointer().TapKey(GnomeShellDesktop::kF8); }), 0)
        << player.out << player.err;
    EXPECT_TRUE(player.out.ends_with("Event Execution Stopped\n")) << player.out;
    EXPECT_EQ(player.err, "");
}

// The start/stop key is a shortcut of its own, which the user adds in the
// shell's dialog after the stop key's: F9 then starts the run that waited for
// it and pauses it, and F8 stops it.
TEST(PlayerOnGnome48, TheStartStopKeyAddedInTheShellsDialogStartsAndPausesTheRun) {
    GnomeShellDesktop desktop;
    PortalCalls calls(desktop.BusAddress(), kGlobalShortcuts);
    auto recorder = std::make_unique<testing::WaylandClickRecorder>(desktop.Environment(),
                                                                    testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 100, 700, 1, 2, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file, "--toggle-key", "F9"}), desktop.Environment());
    ASSERT_TRUE(player.WaitForOutput(kWaiting, 20s)) << player.out << player.err;
    ASSERT_TRUE(recorder->WaitForOutput("deactivated\n", 10s)) << "the portal's question never showed";
    desktop.GiveConsent();
    ASSERT_TRUE(player.WaitForOutput("Paused: press F9 to start\n", 20s)) << player.out << player.err;
    // The stop key's session asks, then the start/stop key's; each dialog is
    // added in turn, again should a click come before the dialog takes it.
    for (int bound = 1; bound <= 2; ++bound) {
        ASSERT_TRUE(player.WaitUntil([&] { return calls.Count("BindShortcuts") == bound; }, 20s)) << calls.Summary();
        // The dialog takes the activation from the recorder.
        recorder->WaitUntil(
            [&](const std::string& out) {
                const std::size_t deactivated = out.rfind("deactivated\n");
                return deactivated != std::string::npos && deactivated > out.rfind("\nactivated\n");
            },
            20s);
        for (int attempt = 0; attempt < 3 && calls.Count("ListShortcuts") < 2 * bound; ++attempt) {
            desktop.AddShortcuts();
            player.WaitUntil([&] { return calls.Count("ListShortcuts") >= 2 * bound; }, 10s);
        }
        ASSERT_GE(calls.Count("ListShortcuts"), 2 * bound) << calls.Summary() << player.err << recorder->Output();
    }

    const auto pressUntilSaid = [&](const std::string& said) {
        for (int attempt = 0; attempt < 5 && player.out.find(said) == std::string::npos; ++attempt) {
            desktop.Pointer().TapKey(GnomeShellDesktop::kF9);
            player.WaitForOutput(said, 5s);
        }
        return player.out.find(said) != std::string::npos;
    };
    ASSERT_TRUE(pressUntilSaid("Resumed\n")) << player.out << player.err;
    ASSERT_TRUE(recorder->WaitUntil([&](const std::string& out) { return testing::RecordedButtons(out) != ""; }, 20s))
        << player.out << player.err;
    ASSERT_TRUE(pressUntilSaid("Paused: press F9 to resume\n")) << player.out << player.err;

    ASSERT_EQ(PressUntilStopped(player, [&] { desktop.Pointer().TapKey(GnomeShellDesktop::kF8); }), 0)
        << player.out << player.err;
    EXPECT_TRUE(player.out.ends_with("Event Execution Stopped\n")) << player.out;
    EXPECT_EQ(player.err, "");
}

}  // namespace
}  // namespace klikomat
