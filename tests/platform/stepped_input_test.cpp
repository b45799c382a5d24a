#include "platform/input/stepped_input.h"

#include <gtest/gtest.h>

#include "model/event_program.h"
#include "playback/mouse_action.h"
#include "tests/support/recording_desktop.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::RecordingDesktop;
using Clock = SteppedInput::Clock;

// A left double click of the record: move, press, 10 ms, release, 50 ms,
// press, 10 ms, release.
void DoubleClick(MouseInput& input) {
    EventProgram program;
    program.ResetProgram();
    program.screenWidth = 1024;
    program.screenHeight = 768;
    program.eventX[4] = 512;
    program.eventY[4] = 384;
    program.eventEnabled[4] = 1;
    program.eventAction[4] = static_cast<std::int16_t>(MouseAction::LeftDoubleClick);
    RecordingDesktop view;
    Variation variation(1);
    PerformAction(program, 4, input, view, variation);
}

constexpr char kMove[] = "mouse_event 0x8001 32768 32768";
constexpr char kDown[] = "mouse_event 0x0002 32768 32768";
constexpr char kUp[] = "mouse_event 0x0004 32768 32768";

// The burst returns at once: what comes before its first pause goes out, the
// rest at the times its pauses give, counted from the first pause.
TEST(SteppedInput, PlaysTheBurstOutAtItsTimes) {
    const Clock::time_point start = Clock::now();
    RecordingDesktop desktop;
    SteppedInput input(desktop, [&] { return start; });
    DoubleClick(input);
    EXPECT_EQ(desktop.Take(), (std::vector<std::string>{kMove, kDown}));
    ASSERT_TRUE(input.Playing());

    const struct {
        Clock::duration now;
        std::vector<std::string> sent;
        std::optional<Clock::duration> next;
    } plays[] = {
        {9ms, {}, 10ms}, {10ms, {kUp}, 60ms}, {59ms, {}, 60ms}, {75ms, {kDown, kUp}, std::nullopt},
    };
    for (const auto& play : plays) {
        input.PlayDue(start + play.now);
        EXPECT_EQ(desktop.Take(), play.sent) << (play.now / 1ms) << " ms";
        const auto next = input.NextDue();
        EXPECT_EQ(next.has_value(), play.next.has_value()) << (play.now / 1ms) << " ms";
        if (next && play.next) {
            EXPECT_EQ(*next - start, *play.next) << (play.now / 1ms) << " ms";
        }
    }
    EXPECT_FALSE(input.Playing());
}

// A stop ends the burst at once wherever it is: a button held is released
// at the pointer, and nothing more of the burst is sent.
TEST(SteppedInput, StopLetsGoOfWhatIsHeldAndDropsTheRest) {
    const struct {
        const char* name;
        Clock::duration at;  // when the stop comes
        std::vector<std::string> sent;  // from the stop on
    } cases[] = {
        {"InTheFirstHold", 5ms, {"mouse_event 0x0004 0 0"}},
        {"BetweenTheClicks", 30ms, {}},
        {"InTheSecondHold", 65ms, {"mouse_event 0x0004 0 0"}},
        {"AfterTheBurst", 80ms, {}},
    };
    for (const auto& c : cases) {
        const Clock::time_point start = Clock::now();
        RecordingDesktop desktop;
        SteppedInput input(desktop, [&] { return start; });
        DoubleClick(input);
        input.PlayDue(start + c.at);
        desktop.Take();
        input.Stop();
        EXPECT_EQ(desktop.Take(), c.sent) << c.name;
        EXPECT_FALSE(input.Playing()) << c.name;
        EXPECT_FALSE(input.NextDue().has_value()) << c.name;
        input.PlayDue(start + 1s);
        EXPECT_TRUE(desktop.Take().empty()) << c.name;
    }
}

// A burst without a pause goes out whole; the next burst after a stop plays
// as the first did.
TEST(SteppedInput, ABurstWithoutAPauseGoesOutAtOnce) {
    const Clock::time_point start = Clock::now();
    RecordingDesktop desktop;
    SteppedInput input(desktop, [&] { return start; });
    input.mouse_event(kMouseLeftDown, 1, 2, 0, 0);
    input.mouse_event(kMouseLeftUp, 1, 2, 0, 0);
    EXPECT_FALSE(input.Playing());
    EXPECT_EQ(desktop.Take(), (std::vector<std::string>{"mouse_event 0x0002 1 2", "mouse_event 0x0004 1 2"}));
    input.Stop();
    EXPECT_TRUE(desktop.Take().empty());
    DoubleClick(input);
    EXPECT_EQ(desktop.Take(), (std::vector<std::string>{kMove, kDown}));
}

}  // namespace
}  // namespace klikomat
