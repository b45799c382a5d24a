// Klikomat --play on a private headless mutter, through the remote-desktop
// portal: the user's answer (given by the test) and where the clicks land.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wayland_click_recorder.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::MutterDesktop;
using testing::TempDir;
using testing::WaylandClickRecorder;
using Event = testing::ProgramEvent;

constexpr char kWaiting[] = "Waiting for permission to control the pointer\n";

std::vector<std::string> Klikomat(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KLIKOMAT_EXECUTABLE);
    return arguments;
}

// The player said it waits for the desktop, and the desktop's question shows
// (the recorder loses its activation to it).
::testing::AssertionResult QuestionShown(ChildProcess& player, WaylandClickRecorder& recorder) {
    if (!player.WaitForOutput(kWaiting, 20s)) return ::testing::AssertionFailure() << player.out << player.err;
    if (!recorder.WaitForOutput("deactivated\n", 10s)) {
        return ::testing::AssertionFailure() << "the portal's question never showed";
    }
    return ::testing::AssertionSuccess();
}

// A desktop whose portal has GlobalShortcuts but does not bind the key (here
// through KDE's backend, installed but not running): --play says so once on
// standard error and plays on; --stop still ends the run.
TEST(PlayerOnPortal, AStopKeyTheDesktopDoesNotBindIsToldOnceAndTheRunGoesOn) {
    MutterDesktop desktop({"kde"});
    auto recorder = std::make_unique<WaylandClickRecorder>(desktop.Environment(), testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 500, 400, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(QuestionShown(player, *recorder));
    desktop.GiveConsent();

    constexpr char kNotBound[] = "Stop key F8 was not bound by the desktop; Klikomat --stop still stops the run\n";
    ASSERT_TRUE(player.WaitUntil([&] { return player.err == kNotBound; }, 20s)) << player.err;
    ASSERT_TRUE(recorder->WaitUntil(
        [&](const std::string& out) {
            return testing::RecordedButtons(out) == "press 1 at 500,400\nrelease 1 at 500,400\n";
        },
        20s))
        << recorder->Output();
    ChildProcess stop(Klikomat({"--stop"}), desktop.Environment());
    EXPECT_EQ(stop.Wait(20s), 0) << stop.err;
    EXPECT_EQ(player.Wait(20s), 0) << player.err;
    EXPECT_EQ(player.err, kNotBound);
}

// The desktop going away in the middle of a day-long wait ends --play at once
// with the message and status 1, as the X server's going does.
TEST(PlayerOnPortal, TheDesktopGoingAwayDuringAWaitEndsThePlayer) {
    MutterDesktop desktop;
    auto recorder = std::make_unique<WaylandClickRecorder>(desktop.Environment(), testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 500, 400, 1, 86400, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(QuestionShown(player, *recorder));
    desktop.GiveConsent();
    ASSERT_TRUE(recorder->WaitUntil([&](const std::string& out) { return testing::RecordedButtons(out) != ""; }, 20s))
        << player.out << player.err;

    ASSERT_EQ(desktop.Kill("mutter"), 1);
    EXPECT_EQ(player.Wait(20s), 1) << player.out << player.err;
    EXPECT_EQ(player.err, "Klikomat: lost the display\n");
}

// The window too ends with the message and status 1 when the desktop goes,
// in place of the toolkit's words.
TEST(WindowProcessOnPortal, EndsWithTheMessageWhenTheDesktopGoes) {
    MutterDesktop desktop;
    auto recorder = std::make_unique<WaylandClickRecorder>(desktop.Environment(), testing::RecorderSurface::Window);
    ChildProcess window({KLIKOMAT_EXECUTABLE}, desktop.Environment());
    // The window takes the activation from the recorder once it shows.
    ASSERT_TRUE(recorder->WaitForOutput("deactivated\n", 20s)) << window.err;

    ASSERT_EQ(desktop.Kill("mutter"), 1);
    EXPECT_EQ(window.Wait(20s), 1) << window.err;
    EXPECT_EQ(window.err, "Klikomat: lost the display\n");
}

// mutter offers no virtual pointer but the portal: it is chosen. A refusal
// ends --play with the message and status 1, having clicked nothing.
TEST(PlayerOnPortal, RefusalEndsThePlayerWithTheMessage) {
    MutterDesktop desktop;
    ChildProcess info(Klikomat({"--backend-info"}), desktop.Environment());
    ASSERT_EQ(info.Wait(20s), 0) << info.err;
    EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "Backend: portal");

    auto recorder = std::make_unique<WaylandClickRecorder>(desktop.Environment(), testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 500, 400, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(QuestionShown(player, *recorder));
    // Cancel again while the question stays: on a busy machine the first
    // click can come before the dialog takes clicks. Gone, it gives the
    // recorder back its activation.
    const std::size_t asked = recorder->Output().rfind("deactivated\n");
    for (int attempt = 0; attempt < 5; ++attempt) {
        desktop.RefuseConsent();
        if (recorder->WaitUntil(
                [&](const std::string& out) { return out.find("\nactivated\n", asked) != std::string::npos; }, 8s)) {
            break;
        }
    }

    EXPECT_EQ(player.Wait(20s), 1);
    EXPECT_EQ(player.out, kWaiting);
    EXPECT_EQ(player.err,
              "Klikomat: the desktop refused Klikomat permission to control the pointer, so nothing was played.\n");
    recorder->Stop();
    EXPECT_EQ(recorder->Buttons(), "");
}

}  // namespace
}  // namespace klikomat
