#pragma once

// The extension block's settings as Klikomat --play (KLIKOMAT_EXECUTABLE,
// which the including target defines) plays them on a real desktop, written
// once for every desktop. A test file instantiates the suite with a desktop
// type (xvfb_desktop.h, sway_desktop.h, portal_suite_desktops.h), which
// starts a private 1024x768 desktop and a client recording the buttons that
// reach it, and provides:
//   static constexpr const char* kBackend    the --backend that reaches it
//   static constexpr const char* kBeforePlay what the player says there
//                                            before its first event
//   static constexpr const char* kMaySayOnError
//                                            what it may say on standard error
//                                            there in any run
//   static constexpr bool kStampsShowHolds   whether the desktop's stamps
//                                            show how long a button was held
//   static constexpr long kStampLagMs        how much later than it was sent
//                                            the desktop may stamp a press
//                                            than the release after it
//   StartPlayer(arguments)                   Klikomat started there, its
//                                            question answered yes
//   Buttons(count)                           the button events since the last
//                                            call, once the player has exited
//                                            and at least count have come
// Only what load cannot break is checked: holds as lower bounds, positions,
// counts and order; never how fast anything came.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/button_record.h"
#include "tests/support/child_process.h"
#include "tests/support/player_errors.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"

namespace klikomat::testing {

constexpr int kSettingsScreenWidth = 1024;
constexpr int kSettingsScreenHeight = 768;

// What a --play run left behind.
struct PlayedRun {
    std::optional<int> status;
    std::string out;
    std::string err;
    std::vector<ButtonRecord> buttons;
};

// "press 1 at 10,20" a line, as ExpectedButtons writes them.
inline std::string DescribeButtons(const std::vector<ButtonRecord>& records) {
    std::string text;
    for (const ButtonRecord& r : records) {
        text += std::string(r.press ? "press " : "release ") + std::to_string(r.button) + " at " +
                std::to_string(r.x) + "," + std::to_string(r.y) + "\n";
    }
    return text;
}

// Milliseconds from one stamp to a later one; 32-bit stamps wrap around.
inline long StampGap(unsigned long from, unsigned long to) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

// Every press is followed by its release, of the same button at the same place.
inline bool WholeClicks(const std::vector<ButtonRecord>& records) {
    if (records.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < records.size(); i += 2) {
        const ButtonRecord& press = records[i];
        const ButtonRecord& release = records[i + 1];
        if (!press.press || release.press || press.button != release.button || press.x != release.x ||
            press.y != release.y) {
            return false;
        }
    }
    return true;
}

template <typename Desktop>
class PlayerSettings : public ::testing::Test {
protected:
    // Plays a program of these events, with the block holding these settings
    // (none: no block), until it ends by itself.
    PlayedRun Play(const std::vector<ProgramEvent>& events, const std::vector<std::string>& settings,
                   const std::vector<std::string>& options, std::size_t buttons) {
        using namespace std::chrono_literals;
        const std::string file = m_dir.File("program.klk");
        WriteBytes(file, ProgramBytes(events) + (settings.empty() ? "" : ExtensionBlock(settings)));
        std::vector<std::string> arguments = {KLIKOMAT_EXECUTABLE, "--play", file, "--backend", Desktop::kBackend};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const auto player = m_desktop.StartPlayer(arguments);
        PlayedRun run;
        run.status = player->Wait(60s);
        run.out = player->out;
        run.err = player->err;
        run.buttons = m_desktop.Buttons(buttons);
        return run;
    }

    TempDir m_dir;
    Desktop m_desktop;
};

TYPED_TEST_SUITE_P(PlayerSettings);

// Each click keeps its button down at least its hold, by the desktop's own
// stamps where they show it; a hold of 0 still presses and releases.
TYPED_TEST_P(PlayerSettings, HoldKeepsEachButtonDownForItsTime) {
    const struct {
        const char* name;
        MouseAction action;
        long holdMs;
    } cases[] = {
        {"left click held 300 ms", MouseAction::LeftClick, 300},
        {"right double click held 300 ms", MouseAction::RightDoubleClick, 300},
        {"left click held 0 ms", MouseAction::LeftClick, 0},
    };
    for (const auto& c : cases) {
        const ProgramEvent event{3, 300, 200, 1, 1, c.action};
        const std::string hold = "event.3.hold_ms=" + std::to_string(c.holdMs);
        const std::string expected = ExpectedButtons({event, event});
        const std::size_t count = static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n'));
        const PlayedRun run = this->Play({event}, {"event.3.wait_ms=100", hold}, {"--rounds", "2"}, count);

        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        ASSERT_EQ(DescribeButtons(run.buttons), expected) << c.name;
        if (!TypeParam::kStampsShowHolds) continue;
        for (std::size_t i = 0; i < run.buttons.size(); i += 2) {
            EXPECT_GE(StampGap(run.buttons[i].serverTime, run.buttons[i + 1].serverTime),
                      c.holdMs - TypeParam::kStampLagMs)
                << c.name << ", click " << i / 2;
        }
    }
}

// Every press lands within the radius of its taught point and on the screen,
// the release where its press was; over a dozen clicks the points differ.
TYPED_TEST_P(PlayerSettings, JitterKeepsEveryPressNearItsPointAndOnTheScreen) {
    const struct {
        const char* name;
        int x, y, radius;
    } cases[] = {
        {"middle, radius 20", 512, 384, 20},
        {"bottom right corner, radius 20", kSettingsScreenWidth - 1, kSettingsScreenHeight - 1, 20},
        {"top left corner, radius 5", 0, 0, 5},
    };
    constexpr int kClicks = 12;
    for (const auto& c : cases) {
        const PlayedRun run = this->Play({{1, c.x, c.y, 1, 1, MouseAction::LeftClick}},
                                         {"event.1.wait_ms=20", "event.1.jitter_px=" + std::to_string(c.radius)},
                                         {"--rounds", std::to_string(kClicks), "--seed", "7"}, 2 * kClicks);

        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        ASSERT_EQ(run.buttons.size(), 2u * kClicks) << c.name << "\n" << DescribeButtons(run.buttons);
        EXPECT_TRUE(WholeClicks(run.buttons)) << c.name << "\n" << DescribeButtons(run.buttons);
        std::set<std::pair<int, int>> pixels;
        for (const ButtonRecord& r : run.buttons) {
            const int dx = r.x - c.x;
            const int dy = r.y - c.y;
            EXPECT_LE(dx * dx + dy * dy, c.radius * c.radius) << c.name << ": at " << r.x << "," << r.y;
            EXPECT_TRUE(r.x >= 0 && r.x < kSettingsScreenWidth && r.y >= 0 && r.y < kSettingsScreenHeight)
                << c.name << ": at " << r.x << "," << r.y;
            pixels.emplace(r.x, r.y);
        }
        EXPECT_GT(pixels.size(), 1u) << c.name;
    }
}

// A run with rounds plays exactly its rounds, in order, and ends by itself
// with the stopped status and status 0; the rounds come from the file or the
// command line, the waits in milliseconds.
TYPED_TEST_P(PlayerSettings, PlaysItsRoundsInOrderThenStops) {
    const std::vector<ProgramEvent> two = {{1, 100, 100, 1, 1, MouseAction::LeftClick},
                                           {2, 200, 150, 1, 1, MouseAction::RightClick}};
    const std::vector<ProgramEvent> one = {{1, 300, 200, 1, 1, MouseAction::LeftClick}};
    const struct {
        const char* name;
        std::vector<ProgramEvent> events;
        std::vector<std::string> settings;
        std::vector<std::string> options;
        int rounds;
    } cases[] = {
        {"rounds=2 in the file", two, {"rounds=2", "event.1.wait_ms=100", "event.2.wait_ms=100"}, {}, 2},
        {"--rounds 2", two, {"event.1.wait_ms=100", "event.2.wait_ms=100"}, {"--rounds", "2"}, 2},
        {"wait_ms=50, --rounds 5", one, {"event.1.wait_ms=50"}, {"--rounds", "5"}, 5},
    };
    for (const auto& c : cases) {
        std::string expectedButtons;
        std::string expectedOut;
        for (int round = 0; round < c.rounds; ++round) {
            expectedButtons += ExpectedButtons(c.events);
            for (const ProgramEvent& e : c.events) expectedOut += "Executing event: " + std::to_string(e.number) + "\n";
        }
        expectedOut = TypeParam::kBeforePlay + expectedOut + "Event Execution Stopped\n";
        const std::size_t count =
            static_cast<std::size_t>(std::count(expectedButtons.begin(), expectedButtons.end(), '\n'));
        const PlayedRun run = this->Play(c.events, c.settings, c.options, count);

        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, expectedOut) << c.name;
        EXPECT_TRUE(SaysNothingBut(run.err, TypeParam::kMaySayOnError)) << c.name;
        EXPECT_EQ(DescribeButtons(run.buttons), expectedButtons) << c.name;
        for (std::size_t i = 1; i < run.buttons.size(); ++i) {
            EXPECT_GE(StampGap(run.buttons[i - 1].serverTime, run.buttons[i].serverTime), 0) << c.name << ", " << i;
        }
    }
}

// A run with a duration ends by itself with status 0, even in the middle of
// a day-long wait; every click it began is whole.
TYPED_TEST_P(PlayerSettings, DurationEndsTheRunByItself) {
    const struct {
        const char* name;
        ProgramEvent event;
        std::vector<std::string> settings;
        std::vector<std::string> options;
        std::size_t events;  // how many events the run plays; 0: one or more
    } cases[] = {
        {"--for 1 during a day-long wait", {5, 300, 200, 1, 86400, MouseAction::LeftClick}, {}, {"--for", "1"}, 1},
        {"duration=0.5 in the file", {5, 300, 200, 1, 1, MouseAction::LeftClick},
         {"duration=0.5", "event.5.wait_ms=100"}, {}, 0},
    };
    for (const auto& c : cases) {
        const PlayedRun run = this->Play({c.event}, c.settings, c.options, 2);

        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_TRUE(SaysNothingBut(run.err, TypeParam::kMaySayOnError)) << c.name;
        const std::string before = TypeParam::kBeforePlay;
        ASSERT_EQ(run.out.substr(0, before.size()), before) << c.name;
        std::vector<std::string> lines;
        std::istringstream out(run.out.substr(before.size()));
        for (std::string line; std::getline(out, line);) lines.push_back(line);
        ASSERT_GE(lines.size(), 2u) << c.name << ": " << run.out;
        EXPECT_EQ(lines.back(), "Event Execution Stopped") << c.name;
        lines.pop_back();
        for (const std::string& line : lines) EXPECT_EQ(line, "Executing event: 5") << c.name;
        if (c.events != 0) {
            EXPECT_EQ(lines.size(), c.events) << c.name << ": " << run.out;
        }
        EXPECT_TRUE(WholeClicks(run.buttons)) << c.name << "\n" << DescribeButtons(run.buttons);
        EXPECT_EQ(run.buttons.size(), 2 * lines.size()) << c.name << "\n" << DescribeButtons(run.buttons);
    }
}

REGISTER_TYPED_TEST_SUITE_P(PlayerSettings, HoldKeepsEachButtonDownForItsTime,
                            JitterKeepsEveryPressNearItsPointAndOnTheScreen, PlaysItsRoundsInOrderThenStops,
                            DurationEndsTheRunByItself);

}  // namespace klikomat::testing
