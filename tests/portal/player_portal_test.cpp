// Klikomat --play on a private headless mutter, through the remote-desktop
// portal: the user's answer (given by the test) and where the clicks land.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/pointer_record.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xdg_click_recorder.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::MutterDesktop;
using testing::TempDir;
using Event = testing::ProgramEvent;

constexpr char kWaiting[] = "Waiting for permission to control the pointer\n";

std::vector<std::string> Klikomat(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KLIKOMAT_EXECUTABLE);
    return arguments;
}

// The player said it waits for the desktop, and the desktop's question shows
// (the recorder loses its activation to it).
::testing::AssertionResult QuestionShown(ChildProcess& player, ChildProcess& recorder) {
    if (!player.WaitForOutput(kWaiting, 20s)) return ::testing::AssertionFailure() << player.out << player.err;
    if (!recorder.WaitForOutput("deactivated\n", 10s)) {
        return ::testing::AssertionFailure() << "the portal's question never showed";
    }
    return ::testing::AssertionSuccess();
}

// Once the user allows it, every action lands with the right button and
// number of presses on its taught pixel of a native Wayland window, and the
// move-only event leaves the pointer on its pixel; the player said what it
// was waiting for.
TEST(PlayerOnPortal, LandsEveryActionOnItsTaughtPixelOnceAllowed) {
    const std::vector<Event> events = {
        {1, 1023, 767, 1, 1, MouseAction::LeftClick}, {2, 513, 1, 1, 1, MouseAction::LeftDoubleClick},
        {3, 777, 555, 1, 1, MouseAction::MoveOnly},   {4, 0, 0, 1, 1, MouseAction::RightClick},
        {5, 301, 499, 1, 1, MouseAction::RightDoubleClick},
    };
    const std::string expected = testing::ExpectedButtons(events);
    MutterDesktop desktop;
    auto recorder =
        testing::StartXdgClickRecorder(desktop, static_cast<int>(std::count(expected.begin(), expected.end(), '\n')));
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, events);

    ChildProcess player(Klikomat({"--play", file, "--ticks", "5"}), desktop.Environment());
    ASSERT_TRUE(QuestionShown(player, *recorder));
    desktop.GiveConsent();

    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    ASSERT_TRUE(recorder->Wait(10s).has_value()) << recorder->out;
    EXPECT_EQ(testing::RecordedButtons(recorder->out), expected);
    EXPECT_NE(recorder->out.find("motion 777 555\n"), std::string::npos) << recorder->out;
    std::string statuses = kWaiting;
    for (const Event& e : events) statuses += "Executing event: " + std::to_string(e.number) + "\n";
    EXPECT_EQ(player.out, statuses);
    EXPECT_EQ(player.err, "");
}

// The middle button, the wheel and a drag reach a native Wayland window
// through the portal as they were asked for: the button and the notches on
// their pixels, the drag pressed at its start and released at its end, every
// move between on its way in order (mutter may merge moves that come fast).
TEST(PlayerOnPortal, PlaysTheMiddleButtonTheWheelAndADragOnTheirPixels) {
    const std::vector<Event> events = {
        {1, 400, 300, 1, 1, MouseAction::MoveOnly},
        {2, 512, 384, 1, 1, MouseAction::MoveOnly},
        {3, 900, 51, 1, 1, MouseAction::MoveOnly},
        {4, 100, 200, 1, 1, MouseAction::MoveOnly},
    };
    const std::vector<std::string> settings = {
        "event.1.action=middle-click", "event.1.wait_ms=200", "event.2.action=scroll-down", "event.2.notches=3",
        "event.2.wait_ms=200", "event.3.action=scroll-right", "event.3.wait_ms=200", "event.4.action=left-drag",
        "event.4.to_x=600", "event.4.to_y=450", "event.4.hold_ms=100", "event.4.wait_ms=200",
    };
    const std::vector<std::string> path = {"150,225", "200,250", "250,275", "300,300", "350,325",
                                           "400,350", "450,375", "500,400", "550,425", "600,450"};
    MutterDesktop desktop;
    auto recorder = testing::StartXdgClickRecorder(desktop, 4);
    TempDir dir;
    const std::string file = dir.File("program.klk");
    testing::WriteBytes(file, testing::ProgramBytes(events) + testing::ExtensionBlock(settings));

    ChildProcess player(Klikomat({"--play", file, "--rounds", "1"}), desktop.Environment());
    ASSERT_TRUE(QuestionShown(player, *recorder));
    desktop.GiveConsent();

    ASSERT_EQ(player.Wait(30s), 0) << player.err;
    ASSERT_TRUE(recorder->Wait(10s).has_value()) << recorder->out;
    std::string actions;
    std::vector<std::string> moves;
    std::istringstream lines(testing::DescribePointer(testing::ParsePointerLines(recorder->out)));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("move to ", 0) == 0) {
            moves.push_back(line.substr(8));
        } else {
            actions += line + "\n";
        }
    }
    EXPECT_EQ(actions,
              "press 2 at 400,300\nrelease 2 at 400,300\nscroll down 3 at 512,384\nscroll right 1 at 900,51\n"
              "press 1 at 100,200\nrelease 1 at 600,450\n");
    auto onPath = path.begin();
    for (const std::string& move : moves) {
        onPath = std::find(onPath, path.end(), move);
        ASSERT_NE(onPath, path.end()) << move << " is not on the way, or out of order:\n" << recorder->out;
    }
    EXPECT_EQ(player.err, "");
}

// A desktop whose portal has GlobalShortcuts but does not bind the key (here
// through KDE's backend, installed but not running): --play says so once on
// standard error and plays on; --stop still ends the run.
TEST(PlayerOnPortal, AStopKeyTheDesktopDoesNotBindIsToldOnceAndTheRunGoesOn) {
    MutterDesktop desktop({"kde"});
    auto recorder = testing::StartXdgClickRecorder(desktop);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 500, 400, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(QuestionShown(player, *recorder));
    desktop.GiveConsent();

    constexpr char kNotBound[] = "Stop key F8 was not bound by the desktop; Klikomat --stop still stops the run\n";
    ASSERT_TRUE(player.WaitUntil([&] { return player.err == kNotBound; }, 20s)) << player.err;
    ASSERT_TRUE(recorder->WaitUntil(
        [&] { return testing::RecordedButtons(recorder->out) == "press 1 at 500,400\nrelease 1 at 500,400\n"; }, 20s))
        << recorder->out;
    ChildProcess stop(Klikomat({"--stop"}), desktop.Environment());
    EXPECT_EQ(stop.Wait(20s), 0) << stop.err;
    EXPECT_EQ(player.Wait(20s), 0) << player.err;
    EXPECT_EQ(player.err, kNotBound);
}

// The desktop going away in the middle of a day-long wait ends --play at once
// with the message and status 1, as the X server's going does.
TEST(PlayerOnPortal, TheDesktopGoingAwayDuringAWaitEndsThePlayer) {
    MutterDesktop desktop;
    auto recorder = testing::StartXdgClickRecorder(desktop);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 500, 400, 1, 86400, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(QuestionShown(player, *recorder));
    desktop.GiveConsent();
    ASSERT_TRUE(recorder->WaitUntil([&] { return testing::RecordedButtons(recorder->out) != ""; }, 20s))
        << player.out << player.err;

    ASSERT_EQ(desktop.Kill("mutter"), 1);
    EXPECT_EQ(player.Wait(20s), 1) << player.out << player.err;
    EXPECT_EQ(player.err, "Klikomat: lost the display\n");
}

// The window too ends with the message and status 1 when the desktop goes,
// in place of the toolkit's words.
TEST(WindowProcessOnPortal, EndsWithTheMessageWhenTheDesktopGoes) {
    MutterDesktop desktop;
    auto recorder = testing::StartXdgClickRecorder(desktop);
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

    auto recorder = testing::StartXdgClickRecorder(desktop);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, 500, 400, 1, 1, MouseAction::LeftClick}});
    ChildProcess player(Klikomat({"--play", file}), desktop.Environment());
    ASSERT_TRUE(QuestionShown(player, *recorder));
    // Cancel again while the question stays: on a busy machine the first
    // click can come before the dialog takes clicks. Gone, it gives the
    // recorder back its activation.
    const std::size_t asked = recorder->out.rfind("deactivated\n");
    for (int attempt = 0; attempt < 5; ++attempt) {
        desktop.RefuseConsent();
        if (recorder->WaitUntil([&] { return recorder->out.find("\nactivated\n", asked) != std::string::npos; },
                                8s)) {
            break;
        }
    }

    EXPECT_EQ(player.Wait(20s), 1);
    EXPECT_EQ(player.out, kWaiting);
    EXPECT_EQ(player.err,
              "Klikomat: the desktop refused Klikomat permission to control the pointer, so nothing was played.\n");
    recorder->Signal(SIGTERM);
    recorder->Wait(5s);
    EXPECT_EQ(testing::RecordedButtons(recorder->out), "");
}

}  // namespace
}  // namespace klikomat
