#pragma once

// The record's five actions, those beyond them (the middle button, the
// wheel, drags) and acting where the pointer is, as Klikomat --play
// (KLIKOMAT_EXECUTABLE, which the including target defines) plays them on a
// real desktop, written once for every desktop. A test file instantiates
// the suite with a desktop type (xvfb_desktop.h, sway_desktop.h,
// portal_suite_desktops.h) that provides:
//   static constexpr const char* kBackend   the --backend that reaches it
//   static constexpr const char* kBeforePlay what the player says there
//                                           before its first event
//   static constexpr const char* kMaySayOnError
//                                           what it may say on standard error
//                                           there in any run
//   static constexpr bool kMergesFastMoves  whether the desktop may pass on
//                                           moves that come fast as fewer
//                                           (mutter's does)
//   static constexpr bool kAnswerMovesThePointer
//                                           whether the answer to the
//                                           desktop's question moves the
//                                           pointer after it was put
//   static constexpr bool kPlayerSeesThePointer
//                                           whether the player learns where
//                                           the desktop put the pointer (a
//                                           drag from there needs it)
//   StartPlayer(arguments)                  Klikomat started there, its
//                                           question answered yes
//   Pointer(count)                          what the pointer did since the
//                                           last call, once at least count
//                                           presses, releases and wheel
//                                           notches have come (all the player
//                                           did, once it has exited)
//   PlacePointer(x, y)                      puts the pointer there by the
//                                           desktop's own means, left out of
//                                           the next Pointer()
// What the desktop's client saw is compared as DescribePointer() puts it:
// buttons and notches with their places, and a drag's path.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/player_errors.h"
#include "tests/support/pointer_record.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"

namespace klikomat::testing {

struct ActionRun {
    std::optional<int> status;
    std::string out;
    std::string err;
    std::vector<PointerRecord> pointer;
};

// How many presses, releases and notches a description holds.
inline std::size_t HappeningsIn(const std::string& description) {
    std::size_t count = 0;
    std::istringstream lines(description);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, way;
        std::size_t notches = 0;
        words >> kind;
        if (kind == "press" || kind == "release") ++count;
        if (kind == "scroll" && words >> way >> notches) count += notches;
    }
    return count;
}

// Where moves that come fast may be passed on as fewer: the presses,
// releases and notches as expected, each move one of the expected ones
// between them, in order.
inline ::testing::AssertionResult OnItsWay(const std::string& seen, const std::string& expected) {
    const auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const auto actions = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            if (line.rfind("move to ", 0) != 0) text += line + "\n";
        }
        return text;
    };
    const std::vector<std::string> got = split(seen);
    const std::vector<std::string> way = split(expected);
    if (actions(got) != actions(way)) {
        return ::testing::AssertionFailure() << "seen:\n" << seen << "expected, moves aside:\n" << expected;
    }
    auto next = way.begin();
    for (const std::string& line : got) {
        next = std::find(next, way.end(), line);
        if (next == way.end()) {
            return ::testing::AssertionFailure() << line << " is not on the way, or out of order:\n" << seen;
        }
    }
    return ::testing::AssertionSuccess();
}

template <typename Desktop>
class PlayerActions : public ::testing::Test {
protected:
    // Plays one round of a program of these events with these settings in
    // its extension block, until it ends by itself.
    ActionRun Play(const std::vector<ProgramEvent>& events, const std::vector<std::string>& settings,
                   const std::string& expected) {
        using namespace std::chrono_literals;
        const std::string file = m_dir.File("program.klk");
        WriteBytes(file, ProgramBytes(events) + ExtensionBlock(settings));
        const auto player = m_desktop.StartPlayer(
            {KLIKOMAT_EXECUTABLE, "--play", file, "--backend", Desktop::kBackend, "--rounds", "1"});
        ActionRun run;
        run.status = player->Wait(60s);
        run.out = player->out;
        run.err = player->err;
        run.pointer = m_desktop.Pointer(HappeningsIn(expected));
        return run;
    }

    TempDir m_dir;
    Desktop m_desktop;
};

TYPED_TEST_SUITE_P(PlayerActions);

// The record's own actions land with the right button and number of presses
// on their taught pixels, the screen's edges included, in order; the
// move-only event leaves the pointer on its pixel.
TYPED_TEST_P(PlayerActions, LandsTheRecordsActionsOnTheirTaughtPixels) {
    const std::vector<ProgramEvent> events = {
        {1, 1023, 767, 1, 1, MouseAction::LeftClick}, {2, 513, 1, 1, 1, MouseAction::LeftDoubleClick},
        {3, 777, 555, 1, 1, MouseAction::MoveOnly},   {4, 0, 0, 1, 1, MouseAction::RightClick},
        {5, 301, 499, 1, 1, MouseAction::RightDoubleClick},
    };
    const std::string expected = ExpectedButtons(events);
    const ActionRun run = this->Play(events, {}, expected);

    ASSERT_EQ(run.status, 0) << run.err;
    std::string executed = TypeParam::kBeforePlay;
    for (const ProgramEvent& e : events) executed += "Executing event: " + std::to_string(e.number) + "\n";
    EXPECT_EQ(run.out, executed + "Event Execution Stopped\n");
    EXPECT_TRUE(SaysNothingBut(run.err, TypeParam::kMaySayOnError));
    EXPECT_EQ(DescribePointer(run.pointer), expected);
    // Between event 2's last release (the sixth button line) and event 4's
    // press the pointer went to event 3's pixel.
    std::size_t buttons = 0;
    bool moved = false;
    for (const PointerRecord& r : run.pointer) {
        if (r.kind == PointerRecord::Kind::Press || r.kind == PointerRecord::Kind::Release) {
            if (++buttons > 6) break;
        } else if (r.kind == PointerRecord::Kind::Move && buttons == 6) {
            moved = moved || (r.x == 777 && r.y == 555);
        }
    }
    EXPECT_TRUE(moved) << "the move-only event did not leave the pointer on 777,555";
}

// The middle button presses and releases once or twice on the event's pixel;
// the wheel turns its way by exactly its notches there.
TYPED_TEST_P(PlayerActions, PressesTheMiddleButtonOrTurnsTheWheelOnItsPixel) {
    const struct {
        const char* name;
        int x, y;
        std::vector<std::string> settings;
        std::string expected;
    } cases[] = {
        {"middle click", 400, 300, {"event.1.action=middle-click"}, "press 2 at 400,300\nrelease 2 at 400,300\n"},
        {"middle double click in the corner", 1023, 767, {"event.1.action=middle-double-click"},
         "press 2 at 1023,767\nrelease 2 at 1023,767\npress 2 at 1023,767\nrelease 2 at 1023,767\n"},
        {"scroll up, one notch", 512, 384, {"event.1.action=scroll-up"}, "scroll up 1 at 512,384\n"},
        {"scroll down 3 in the corner", 0, 0, {"event.1.action=scroll-down", "event.1.notches=3"},
         "scroll down 3 at 0,0\n"},
        {"scroll left 2", 100, 700, {"event.1.action=scroll-left", "event.1.notches=2"}, "scroll left 2 at 100,700\n"},
        {"scroll right 100, the most", 900, 51, {"event.1.action=scroll-right", "event.1.notches=100"},
         "scroll right 100 at 900,51\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> settings = c.settings;
        settings.push_back("event.1.wait_ms=100");
        const ActionRun run = this->Play({{1, c.x, c.y, 1, 1, MouseAction::MoveOnly}}, settings, c.expected);

        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, std::string(TypeParam::kBeforePlay) + "Executing event: 1\nEvent Execution Stopped\n")
            << c.name;
        EXPECT_TRUE(SaysNothingBut(run.err, TypeParam::kMaySayOnError)) << c.name;
        EXPECT_EQ(DescribePointer(run.pointer), c.expected) << c.name;
    }
}

// A drag presses at the event's pixel, moves with the button down through
// each step of its way, and releases at its end.
TYPED_TEST_P(PlayerActions, DragPressesAtItsStartFollowsItsStepsAndReleasesAtItsEnd) {
    const struct {
        const char* name;
        ProgramEvent event;
        std::vector<std::string> settings;
        std::string expected;
    } cases[] = {
        {"left drag, 100 ms in 10 steps",
         {1, 100, 200, 1, 1, MouseAction::MoveOnly},
         {"event.1.action=left-drag", "event.1.to_x=600", "event.1.to_y=450", "event.1.hold_ms=100"},
         "press 1 at 100,200\nmove to 150,225\nmove to 200,250\nmove to 250,275\nmove to 300,300\n"
         "move to 350,325\nmove to 400,350\nmove to 450,375\nmove to 500,400\nmove to 550,425\n"
         "move to 600,450\nrelease 1 at 600,450\n"},
        {"right drag up and to the left, 30 ms in 3 steps",
         {1, 900, 690, 1, 1, MouseAction::MoveOnly},
         {"event.1.action=right-drag", "event.1.to_x=60", "event.1.to_y=30", "event.1.hold_ms=30"},
         "press 3 at 900,690\nmove to 620,470\nmove to 340,250\nmove to 60,30\nrelease 3 at 60,30\n"},
        {"left drag with no hold, straight to its end",
         {1, 10, 20, 1, 1, MouseAction::MoveOnly},
         {"event.1.action=left-drag", "event.1.to_x=1023", "event.1.to_y=767", "event.1.hold_ms=0"},
         "press 1 at 10,20\nmove to 1023,767\nrelease 1 at 1023,767\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> settings = c.settings;
        settings.push_back("event.1.wait_ms=100");
        const ActionRun run = this->Play({c.event}, settings, c.expected);

        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_TRUE(SaysNothingBut(run.err, TypeParam::kMaySayOnError)) << c.name;
        if (TypeParam::kMergesFastMoves) {
            EXPECT_TRUE(OnItsWay(DescribePointer(run.pointer), c.expected)) << c.name;
        } else {
            EXPECT_EQ(DescribePointer(run.pointer), c.expected) << c.name;
        }
    }
}

// An event at the pointer acts where the pointer was put, by the desktop or
// by an earlier move of the program, not at its own position (10,10 here),
// and does not move the pointer before it acts.
TYPED_TEST_P(PlayerActions, AtThePointerActsWhereThePointerIsWithoutMovingIt) {
    const struct {
        const char* name;
        bool desktopPlaces;  // otherwise event 1 moves there
        bool needsPlace;     // the player must know where the pointer is
        int x, y;            // where the pointer is put
        std::vector<ProgramEvent> events;
        std::vector<std::string> settings;
        std::string expected;
    } cases[] = {
        {"middle click where the desktop put the pointer", true, false, 333, 222,
         {{1, 10, 10, 1, 1, MouseAction::MoveOnly}},
         {"event.1.action=middle-click", "event.1.at_pointer=1", "event.1.wait_ms=100"},
         "press 2 at 333,222\nrelease 2 at 333,222\n"},
        {"right click of the record where the desktop put the pointer", true, false, 50, 60,
         {{1, 10, 10, 1, 1, MouseAction::RightClick}},
         {"event.1.at_pointer=1", "event.1.wait_ms=100"},
         "press 3 at 50,60\nrelease 3 at 50,60\n"},
        {"scroll down 2 where an earlier move left the pointer", false, false, 700, 120,
         {{1, 700, 120, 1, 1, MouseAction::MoveOnly}, {2, 10, 10, 1, 1, MouseAction::MoveOnly}},
         {"event.1.wait_ms=100", "event.2.action=scroll-down", "event.2.notches=2", "event.2.at_pointer=1",
          "event.2.wait_ms=100"},
         "scroll down 2 at 700,120\n"},
        {"left drag from where the desktop put the pointer", true, true, 200, 600,
         {{1, 10, 10, 1, 1, MouseAction::MoveOnly}},
         {"event.1.action=left-drag", "event.1.to_x=260", "event.1.to_y=540", "event.1.hold_ms=30",
          "event.1.at_pointer=1", "event.1.wait_ms=100"},
         "press 1 at 200,600\nmove to 220,580\nmove to 240,560\nmove to 260,540\nrelease 1 at 260,540\n"},
    };
    for (const auto& c : cases) {
        // Where the test answers the desktop's question with the pointer,
        // the answer moves it after it was put: the case cannot be made there.
        if (c.desktopPlaces && TypeParam::kAnswerMovesThePointer) continue;
        if (c.desktopPlaces && c.needsPlace && !TypeParam::kPlayerSeesThePointer) continue;
        if (c.desktopPlaces) this->m_desktop.PlacePointer(c.x, c.y);
        const ActionRun run = this->Play(c.events, c.settings, c.expected);

        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_TRUE(SaysNothingBut(run.err, TypeParam::kMaySayOnError)) << c.name;
        EXPECT_EQ(DescribePointer(run.pointer), c.expected) << c.name;
        for (const PointerRecord& r : run.pointer) {
            if (r.kind != PointerRecord::Kind::Move) break;
            EXPECT_TRUE(r.x == c.x && r.y == c.y) << c.name << ": moved to " << r.x << "," << r.y << " first";
        }
    }
}

// A stop while the middle button is down releases it where it was pressed,
// and the run ends there: nothing else is pressed, no button is left down.
TYPED_TEST_P(PlayerActions, StopInTheMiddleOfAHoldReleasesTheButton) {
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        std::vector<std::string> settings;
        std::string expected;
    } cases[] = {
        {"middle click", {"event.1.action=middle-click"}, "press 2 at 640,480\nrelease 2 at 640,480\n"},
        {"middle double click, at its first press", {"event.1.action=middle-double-click"},
         "press 2 at 640,480\nrelease 2 at 640,480\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> settings = c.settings;
        settings.push_back("event.1.hold_ms=10000");
        const std::string file = this->m_dir.File("program.klk");
        WriteBytes(file, ProgramBytes({{1, 640, 480, 1, 86400, MouseAction::MoveOnly}}) + ExtensionBlock(settings));
        const auto player =
            this->m_desktop.StartPlayer({KLIKOMAT_EXECUTABLE, "--play", file, "--backend", TypeParam::kBackend});
        std::vector<PointerRecord> pointer = this->m_desktop.Pointer(1);
        player->Signal(SIGINT);
        ASSERT_EQ(player->Wait(30s), 0) << c.name << ": " << player->err;
        const std::vector<PointerRecord> rest = this->m_desktop.Pointer(1);
        pointer.insert(pointer.end(), rest.begin(), rest.end());

        EXPECT_EQ(player->out, std::string(TypeParam::kBeforePlay) + "Executing event: 1\nEvent Execution Stopped\n")
            << c.name;
        EXPECT_TRUE(SaysNothingBut(player->err, TypeParam::kMaySayOnError)) << c.name;
        EXPECT_EQ(DescribePointer(pointer), c.expected) << c.name;
    }
}

REGISTER_TYPED_TEST_SUITE_P(PlayerActions, LandsTheRecordsActionsOnTheirTaughtPixels,
                            PressesTheMiddleButtonOrTurnsTheWheelOnItsPixel,
                            DragPressesAtItsStartFollowsItsStepsAndReleasesAtItsEnd,
                            AtThePointerActsWhereThePointerIsWithoutMovingIt, StopInTheMiddleOfAHoldReleasesTheButton);

}  // namespace klikomat::testing
