/*
 * Checks how DecodeMouseEvent turns one set of mouse flags, amounts and wheel data into calls on a
 * PointerDevice. A recording device stands in for the real pointer and writes each move, press,
 * release and scroll as a line of text, so a test compares whole lists and catches a missing,
 * extra or misordered call. The tests are tables of inputs and expected lines: which flags act and
 * in what order, wheel notches, the scaling of absolute positions, and when the screen size is
 * asked for.
 */
#include "playback/pointer_operations.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace klikomat {
namespace {

using Operations = std::vector<std::string>;

// Whatever is neither Left nor Right is named Middle, so a button added to the enum would be
// recorded as Middle until it gets a branch here.
const char* NameOf(MouseButton button) {
    return button == MouseButton::Left ? "Left" : button == MouseButton::Right ? "Right" : "Middle";
}

class RecordingDevice final : public PointerDevice {
public:
    explicit RecordingDevice(ScreenSize screen) : m_screen(screen) {}

    // Reads are counted apart from the operations, so asking for the size never shows up in the
    // expected lists.
    ScreenSize PointerExtent() override {
        ++extentReads;
        return m_screen;
    }
    // The screen is recorded with the pixel, which also checks that the decoder hands on the same
    // extent it scaled by.
    void MoveTo(ScreenPoint pixel, ScreenSize screen) override {
        operations.push_back("MoveTo " + std::to_string(pixel.x) + ' ' + std::to_string(pixel.y) + " of " +
                             std::to_string(screen.width) + 'x' + std::to_string(screen.height));
    }
    void MoveBy(std::int32_t dx, std::int32_t dy) override {
        operations.push_back("MoveBy " + std::to_string(dx) + ' ' + std::to_string(dy));
    }
    void Press(MouseButton button) override { operations.push_back(std::string("Press ") + NameOf(button)); }
    void Release(MouseButton button) override { operations.push_back(std::string("Release ") + NameOf(button)); }
    void Scroll(std::int32_t vertical, std::int32_t horizontal) override {
        operations.push_back("Scroll " + std::to_string(vertical) + ' ' + std::to_string(horizontal));
    }

    Operations operations;
    int extentReads = 0;

private:
    ScreenSize m_screen;
};

// Each call decodes on a fresh device, so nothing recorded for one table row can leak into the
// next.
Operations Decoded(std::uint32_t flags, std::int32_t dx, std::int32_t dy, ScreenSize screen = {800, 600},
                   std::int32_t data = 0) {
    RecordingDevice device(screen);
    DecodeMouseEvent(flags, dx, dy, data, device);
    return device.operations;
}

// The absolute rows scale by the 800x600 default: 32768 * 800 / 65536 = 400 and 32768 * 600 /
// 65536 = 300. With several flags set, the move comes first, then left, right and middle, with a
// press before a release of the same button.
TEST(DecodeMouseEvent, FlagsBecomeAMoveThenButtonsInTheOrderOfTheirBits) {
    const struct {
        std::uint32_t flags;
        std::int32_t dx;
        std::int32_t dy;
        Operations operations;
    } cases[] = {
        {0, 10, 20, {}},
        {kMouseMoveAbsolute, 32768, 32768, {"MoveTo 400 300 of 800x600"}},
        {kMouseMove, 5, -3, {"MoveBy 5 -3"}},
        // Relative amounts pass unchanged, however large.
        {kMouseMove, 100000, -100000, {"MoveBy 100000 -100000"}},
        // The absolute flag alone moves nothing.
        {kMouseAbsolute, 32768, 32768, {}},
        {kMouseAbsolute | kMouseLeftDown, 32768, 32768, {"Press Left"}},
        // Buttons act at the pointer: their position is ignored.
        {kMouseLeftDown, 1, 2, {"Press Left"}},
        {kMouseLeftUp, 1, 2, {"Release Left"}},
        {kMouseRightDown, 1, 2, {"Press Right"}},
        {kMouseRightUp, 1, 2, {"Release Right"}},
        {kMouseLeftDown | kMouseLeftUp, 0, 0, {"Press Left", "Release Left"}},
        {kMouseRightDown | kMouseRightUp, 65535, 65535, {"Press Right", "Release Right"}},
        {kMouseLeftUp | kMouseRightDown, 0, 0, {"Release Left", "Press Right"}},
        {kMouseLeftDown | kMouseLeftUp | kMouseRightDown | kMouseRightUp,
         0,
         0,
         {"Press Left", "Release Left", "Press Right", "Release Right"}},
        {kMouseMoveAbsolute | kMouseLeftDown | kMouseLeftUp,
         0,
         65535,
         {"MoveTo 0 600 of 800x600", "Press Left", "Release Left"}},
        {kMouseMove | kMouseRightUp, -7, 8, {"MoveBy -7 8", "Release Right"}},
        {kMouseMiddleDown, 1, 2, {"Press Middle"}},
        {kMouseMiddleUp, 1, 2, {"Release Middle"}},
        {kMouseRightUp | kMouseMiddleDown, 0, 0, {"Release Right", "Press Middle"}},
        // A wheel without a turn does nothing.
        {kMouseWheel, 1, 1, {}},
        {kMouseMoveAbsolute | kMouseHWheel, 0, 0, {"MoveTo 0 0 of 800x600"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(c.flags, c.dx, c.dy), c.operations) << "flags 0x" << std::hex << c.flags;
    }
}

// A notch is 120 units and the remainder is dropped, so 130 gives one notch. The vertical sign is
// flipped (-360 becomes 3) while the horizontal one is kept (240 becomes 2). With both wheel flags
// set, the same data yields two separate scrolls, vertical first.
TEST(DecodeMouseEvent, AWheelTurnsWholeNotchesAwayFromTheUserUpAndToTheRight) {
    const struct {
        std::uint32_t flags;
        std::int32_t data;
        Operations operations;
    } cases[] = {
        {kMouseWheel, 120, {"Scroll -1 0"}},
        {kMouseWheel, -360, {"Scroll 3 0"}},
        {kMouseHWheel, 240, {"Scroll 0 2"}},
        {kMouseHWheel, -120, {"Scroll 0 -1"}},
        {kMouseWheel, 100, {}},  // less than a notch
        {kMouseWheel, 130, {"Scroll -1 0"}},
        {kMouseWheel | kMouseHWheel, 120, {"Scroll -1 0", "Scroll 0 1"}},
        {kMouseMoveAbsolute | kMouseMiddleDown | kMouseWheel, -120,
         {"MoveTo 0 0 of 800x600", "Press Middle", "Scroll 1 0"}},
    };
    for (const auto& c : cases) {
        // Without the return to std::dec the data would also print in hexadecimal, -120 as
        // ffffff88.
        EXPECT_EQ(Decoded(c.flags, 0, 0, {800, 600}, c.data), c.operations)
            << "flags 0x" << std::hex << c.flags << std::dec << " data " << c.data;
    }
}

// A pixel is position * size / 65536, rounded towards positive infinity: 82 * 800 / 65536 is just
// over 1 and gives 2, while -6400 * 800 / 65536 = -78.125 gives -78.
TEST(DecodeMouseEvent, AbsolutePositionsBecomePixelsRoundedUpAndNotLimitedToTheScreen) {
    // At these limits the product with the screen size no longer fits in 32 bits, so the scaling
    // needs a wider type.
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t dx;
        std::int32_t dy;
        ScreenSize screen;
        std::string operation;
    } cases[] = {
        {0, 0, {800, 600}, "MoveTo 0 0 of 800x600"},
        {1, 1, {800, 600}, "MoveTo 1 1 of 800x600"},
        {82, 110, {800, 600}, "MoveTo 2 2 of 800x600"},
        // The last position lands one past the last pixel; backends keep to the edge their own way.
        {65535, 65535, {800, 600}, "MoveTo 800 600 of 800x600"},
        {65535, 65535, {1, 1}, "MoveTo 1 1 of 1x1"},
        {65536, 65536, {800, 600}, "MoveTo 800 600 of 800x600"},
        {-1, -1, {800, 600}, "MoveTo 0 0 of 800x600"},
        {-6400, -4266, {800, 600}, "MoveTo -78 -39 of 800x600"},
        {-65536, -65536, {800, 600}, "MoveTo -800 -600 of 800x600"},
        {131072, 98304, {800, 600}, "MoveTo 1600 900 of 800x600"},
        {kMax, kMin, {800, 600}, "MoveTo 26214400 -19660800 of 800x600"},
        {32768, 32768, {3840, 2160}, "MoveTo 1920 1080 of 3840x2160"},
        {32768, 32768, {0, 0}, "MoveTo 0 0 of 0x0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(kMouseMoveAbsolute, c.dx, c.dy, c.screen), Operations{c.operation})
            << c.dx << ' ' << c.dy << " on " << c.screen.width << 'x' << c.screen.height;
    }
}

// Only the count can show a needless read, since the recorded operations would look the same.
TEST(DecodeMouseEvent, ReadsTheExtentOnlyForAnAbsoluteMove) {
    const struct {
        std::uint32_t flags;
        int reads;
    } cases[] = {
        {kMouseMoveAbsolute, 1},
        {kMouseMoveAbsolute | kMouseLeftDown | kMouseLeftUp, 1},
        {kMouseMove, 0},
        {kMouseAbsolute | kMouseLeftDown, 0},
        {kMouseLeftDown | kMouseLeftUp | kMouseRightDown | kMouseRightUp, 0},
    };
    for (const auto& c : cases) {
        // Built here and not through Decoded, which returns just the operations and drops the
        // counter.
        RecordingDevice device({800, 600});
        DecodeMouseEvent(c.flags, 32768, 32768, 0, device);
        EXPECT_EQ(device.extentReads, c.reads) << "flags 0x" << std::hex << c.flags;
    }
}

}  // namespace
}  // namespace klikomat
