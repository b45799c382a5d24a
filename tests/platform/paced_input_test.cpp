#include "platform/input/paced_input.h"

#include <gtest/gtest.h>

#include "tests/support/recording_desktop.h"

namespace klikomat {
namespace {

using testing::RecordingDesktop;

// A tracker that knows the pointer or not, and counts how often it is asked.
class CountingTracker final : public PointerTracker {
public:
    explicit CountingTracker(std::optional<ScreenPoint> position) : m_position(position) {}
    void Watch(std::function<void()>) override {}
    std::optional<ScreenPoint> Position() override {
        ++asked;
        return m_position;
    }
    int asked = 0;

private:
    std::optional<ScreenPoint> m_position;
};

struct PositionCase {
    const char* name;
    bool tracked;
    std::optional<ScreenPoint> tracker;
    ScreenPoint read;
    bool known;
};

class PacedInputPosition : public ::testing::TestWithParam<PositionCase> {};

// One read of the position asks the tracker once; where it does not know, the
// desktop's position stands in and is said not to be known.
TEST_P(PacedInputPosition, AsksTheTrackerOnceAndSaysWhetherItKnew) {
    const PositionCase& c = GetParam();
    RecordingDesktop desktop;
    desktop.cursor = {7, 9};
    MonotonicTimer timer(30);
    CountingTracker tracker(c.tracker);
    PacedInput input(desktop, timer, c.tracked ? &tracker : nullptr);

    const ScreenPoint read = input.GetCursorPos();
    EXPECT_EQ(read.x, c.read.x);
    EXPECT_EQ(read.y, c.read.y);
    EXPECT_EQ(input.PositionKnown(), c.known);
    EXPECT_EQ(tracker.asked, c.tracked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Trackers, PacedInputPosition,
    ::testing::Values(PositionCase{"NoTracker", false, std::nullopt, {7, 9}, true},
                      PositionCase{"TrackerKnows", true, ScreenPoint{300, 200}, {300, 200}, true},
                      PositionCase{"TrackerDoesNotKnow", true, std::nullopt, {7, 9}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace klikomat
