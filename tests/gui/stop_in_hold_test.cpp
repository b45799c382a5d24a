// A run of the main window stopped while its click is held: Stop, the stop
// key and Klikomat --stop end the hold at once and the button comes up,
// the window answering all the while. While a button is held, the server's
// implicit grab sends every click to the window that took the press, so Stop
// is pressed from the keyboard here, as a user can.
#include <optional>

#include "res/resource_ids.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/click_recorder.h"
#include "tests/support/keyboard.h"

namespace klikomat::testing {
namespace {

using namespace std::chrono_literals;

enum class StopBy { Button, Key, Request };

struct StopCase {
    const char* name;
    StopBy by;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopInAHold : public MainWindowTest, public ::testing::WithParamInterface<StopCase> {
protected:
    // The release of the held press has reached the recorder.
    bool Released() {
        m_recorder.Sync();
        return m_recorder.records.size() >= 2 && !m_recorder.records[1].press;
    }

    ClickRecorder m_recorder{getenv("DISPLAY"), 40, 560, 300, 160};
};

// A day-long wait after a click held for the longest hold there is; the stop
// comes once the press is in, and the release follows it long before the
// hold would have ended.
TEST_P(StopInAHold, EndsTheHoldAndLetsGoOfTheButton) {
    m_program.eventEnabled[1] = 1;
    m_program.eventX[1] = 200;
    m_program.eventY[1] = 650;
    m_program.eventWait[1] = 86400;
    m_program.eventAction[1] = static_cast<std::int16_t>(MouseAction::RightClick);
    m_program.extensions.events[1].holdMs = kMaxHoldMs;
    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] {
        m_recorder.Sync();
        return !m_recorder.records.empty();
    }));
    // The hold is on.
    ASSERT_EQ(m_recorder.records.size(), 1u);
    ASSERT_EQ(m_program.stopped, 0);

    switch (GetParam().by) {
    case StopBy::Button:
        Control(IDC_STOP)->SetFocus();
        Keyboard(getenv("DISPLAY")).Tap("space");
        break;
    case StopBy::Key:
        Keyboard(getenv("DISPLAY")).Tap("F8");
        break;
    case StopBy::Request: {
        ChildProcess stop({KLIKOMAT_EXECUTABLE, "--stop"});
        std::optional<int> status;
        ASSERT_TRUE(PumpUntil([&] { return (status = stop.Wait(5ms)).has_value(); }));
        EXPECT_EQ(status, 0) << stop.err;
        break;
    }
    }
    // Far below the hold's ten seconds, however busy the machine.
    EXPECT_TRUE(PumpUntil([&] { return Released(); }, 5000));
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
    EXPECT_EQ(m_recorder.HeldButtons(), 0u);
    EXPECT_EQ(m_recorder.records.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopInAHold,
                         ::testing::Values(StopCase{"StopButton", StopBy::Button}, StopCase{"StopKey", StopBy::Key},
                                           StopCase{"StopRequest", StopBy::Request}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace klikomat::testing
