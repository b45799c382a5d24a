#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/win32/desktop_input.h"
#include "playback/mouse_action.h"

// Every pixel of a row and of a column of the Wine desktop, reached through
// the input object with the absolute values the core computes for a click
// and for a move alone: the pointer lands on the pixel itself. The screen's
// size is the run's (KLIKOMAT_WINE_DESKTOP=WIDTHxHEIGHT).
namespace klikomat {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ScreenSize DesktopAsked() {
    const char* desktop = std::getenv("KLIKOMAT_WINE_DESKTOP");
    ScreenSize size;
    if (desktop == nullptr || std::sscanf(desktop, "%dx%d", &size.width, &size.height) != 2) return {};
    return size;
}

ScreenPoint Pointer() {
    POINT point{};
    ::GetCursorPos(&point);
    return {point.x, point.y};
}

// Where an absolute move to pixel lands. The pointer is put well away from it
// first, so that the move's arrival is seen as the pointer leaving there.
ScreenPoint Landing(DesktopInput& input, ScreenPoint pixel, ScreenSize screen, bool forClick) {
    const ScreenPoint away{(pixel.x + screen.width / 2) % screen.width, (pixel.y + screen.height / 2) % screen.height};
    SetCursorPos(away.x, away.y);
    const auto scale = forClick ? ScaleForClick : ScaleForMove;
    input.mouse_event(kMouseMoveAbsolute, scale(static_cast<std::int16_t>(pixel.x), screen.width),
                      scale(static_cast<std::int16_t>(pixel.y), screen.height), 0, 0);
    for (auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
        const ScreenPoint now = Pointer();
        if (now.x != away.x || now.y != away.y) return now;
        std::this_thread::sleep_for(1ms);
    }
    return Pointer();
}

TEST(Win32DesktopInput, AbsoluteMovesLandOnEveryPixelOfARowAndAColumn) {
    const ScreenSize screen = DesktopAsked();
    ASSERT_GT(screen.width, 0) << "run with KLIKOMAT_WINE_DESKTOP=WIDTHxHEIGHT";
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width);
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height);
    const std::unique_ptr<DesktopInput> input = OpenWin32DesktopInput();

    // A row and a column whose own values do not divide evenly.
    const int row = screen.height / 4 + 1;
    const int column = screen.width / 2 - 19;
    int checked = 0;
    int missed = 0;
    const auto check = [&](ScreenPoint pixel) {
        for (const bool forClick : {true, false}) {
            const ScreenPoint landed = Landing(*input, pixel, screen, forClick);
            ++checked;
            if (landed.x == pixel.x && landed.y == pixel.y) continue;
            if (++missed <= 10) {
                ADD_FAILURE() << (forClick ? "click" : "move") << " to " << pixel.x << "," << pixel.y
                              << " landed at " << landed.x << "," << landed.y;
            }
        }
    };
    for (int x = 0; x < screen.width; ++x) check({x, row});
    for (int y = 0; y < screen.height; ++y) check({column, y});
    EXPECT_EQ(missed, 0) << "of " << checked << " moves on a " << screen.width << "x" << screen.height << " screen";
    std::printf("%d moves checked on a %dx%d screen\n", checked, screen.width, screen.height);
}

}  // namespace
}  // namespace klikomat
