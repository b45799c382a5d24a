// OpenDesktopInput on a private Xvfb: where the pointer really goes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/desktop_input.h"
#include "playback/mouse_action.h"
#include "tests/support/click_recorder.h"
#include "tests/support/xvfb_server.h"

namespace klikomat {
namespace {

using testing::ClickRecorder;
using testing::XvfbServer;

// The desktop of a private server, reached through DISPLAY as the player does.
std::unique_ptr<MouseInput> OpenOn(const XvfbServer& server) {
    setenv("DISPLAY", server.display().c_str(), 1);
    return OpenDesktopInput();
}

class DesktopInputOnScreen : public ::testing::TestWithParam<ScreenSize> {};

// Every pixel of a row and of a column, scaled as a click and as a move-only
// event, puts the pointer exactly on that pixel, as another client sees it.
TEST_P(DesktopInputOnScreen, AbsoluteMovesLandOnEveryPixel) {
    const ScreenSize screen = GetParam();
    XvfbServer server(screen.width, screen.height);
    ClickRecorder observer(server.display());
    const auto input = OpenOn(server);
    ASSERT_EQ(input->GetScreenSize().width, screen.width);
    ASSERT_EQ(input->GetScreenSize().height, screen.height);

    const int fixedY = screen.height / 3;
    const int fixedX = screen.width / 3;
    for (const bool click : {true, false}) {
        const auto scale = click ? ScaleForClick : ScaleForMove;
        const char* kind = click ? "click" : "move";
        for (int x = 0; x < screen.width; ++x) {
            input->mouse_event(kMouseMoveAbsolute, scale(static_cast<std::int16_t>(x), screen.width),
                               scale(static_cast<std::int16_t>(fixedY), screen.height), 0, 0);
            const ScreenPoint at = input->GetCursorPos();  // a round trip: the move has been made
            ASSERT_EQ(at.x, x) << kind;
            ASSERT_EQ(at.y, fixedY) << kind;
        }
        for (int y = 0; y < screen.height; ++y) {
            input->mouse_event(kMouseMoveAbsolute, scale(static_cast<std::int16_t>(fixedX), screen.width),
                               scale(static_cast<std::int16_t>(y), screen.height), 0, 0);
            ASSERT_EQ(input->GetCursorPos().y, y) << kind;
        }
    }
    const auto seen = observer.QueryPointer();
    EXPECT_EQ(seen.x, fixedX);
    EXPECT_EQ(seen.y, screen.height - 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopInputOnScreen,
                         ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1920, 1080}, ScreenSize{1023, 767},
                                           ScreenSize{640, 480}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Values off the screen (a screen left of or above this one, or a file) are
// passed on, and the server keeps the pointer on the screen's edge.
TEST(DesktopInput, OffScreenMovesStopAtTheEdge) {
    struct Case {
        std::int32_t dx, dy;
        int x, y;
    };
    const Case cases[] = {
        {-1, -1, 0, 0},           {-65536, 32768, 0, 384},      {-2147483647, -2147483647, 0, 0},
        {65536, 65536, 1023, 767}, {200000, 0, 1023, 0},         {32768, -300, 512, 0},
    };
    XvfbServer server(1024, 768);
    const auto input = OpenOn(server);
    for (const Case& c : cases) {
        input->mouse_event(kMouseMoveAbsolute, c.dx, c.dy, 0, 0);
        const ScreenPoint at = input->GetCursorPos();
        EXPECT_EQ(at.x, c.x) << c.dx << ", " << c.dy;
        EXPECT_EQ(at.y, c.y) << c.dx << ", " << c.dy;
    }
}

// Button flags press and release at the pointer without moving it, and every
// call reaches the server without waiting for a later one.
TEST(DesktopInput, ButtonsActAtThePointer) {
    XvfbServer server(800, 600);
    ClickRecorder recorder(server.display());
    const auto input = OpenOn(server);
    input->mouse_event(kMouseMoveAbsolute, ScaleForClick(123, 800), ScaleForClick(456, 600), 0, 0);
    input->mouse_event(kMouseLeftDown, 0, 0, 0, 0);
    using namespace std::chrono_literals;
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() == 1; }, 10s));
    EXPECT_EQ(recorder.HeldButtons(), static_cast<unsigned>(Button1Mask));
    input->mouse_event(kMouseLeftUp, 0, 0, 0, 0);
    input->mouse_event(kMouseRightDown | kMouseRightUp, 65535, 65535, 0, 0);
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() == 4; }, 10s));

    const std::vector<testing::ButtonRecord> expected = {
        {true, 1, 123, 456, 0, {}}, {false, 1, 123, 456, 0, {}}, {true, 3, 123, 456, 0, {}}, {false, 3, 123, 456, 0, {}}};
    EXPECT_EQ(recorder.records, expected);
    EXPECT_EQ(recorder.HeldButtons(), 0u);
}

}  // namespace
}  // namespace klikomat
