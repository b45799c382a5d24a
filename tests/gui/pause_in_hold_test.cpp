// A run of the main window paused, resumed, stopped and started from a
// terminal: Klikomat --pause ends the hold at once and lets go of the
// button, --resume plays the cut event again from its press, and --toggle
// stops the run that goes on, or starts one when none does.
#include <optional>
#include <string>

#include "res/resource_ids.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/click_recorder.h"

namespace klikomat::testing {
namespace {

using namespace std::chrono_literals;

class VerbsInAHold : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A day-long wait after a click held for the longest hold there is.
        m_program.eventEnabled[1] = 1;
        m_program.eventX[1] = 200;
        m_program.eventY[1] = 650;
        m_program.eventWait[1] = 86400;
        m_program.eventAction[1] = static_cast<std::int16_t>(MouseAction::RightClick);
        m_program.extensions.events[1].holdMs = kMaxHoldMs;
    }

    // Klikomat --<verb>, the window answering meanwhile; its exit status.
    std::optional<int> Send(const std::string& verb) {
        ChildProcess request({KLIKOMAT_EXECUTABLE, "--" + verb});
        std::optional<int> status;
        PumpUntil([&] { return (status = request.Wait(5ms)).has_value(); });
        m_lastErr = request.err;
        return status;
    }

    // The recorder holds this many presses and releases.
    bool Recorded(std::size_t count) {
        return PumpUntil([&] {
            m_recorder.Sync();
            return m_recorder.records.size() >= count;
        }, 5000);
    }

    ClickRecorder m_recorder{getenv("DISPLAY"), 40, 560, 300, 160};
    std::string m_lastErr;
};

// Each change comes far below the hold's ten seconds, however busy the machine.
TEST_F(VerbsInAHold, PauseLetsGoAndResumePressesAgain) {
    EXPECT_EQ(Send("pause"), 1) << "no run to pause";
    Click(Control(IDC_START));
    ASSERT_TRUE(Recorded(1));
    ASSERT_TRUE(m_recorder.records[0].press);

    EXPECT_EQ(Send("pause"), 0) << m_lastErr;
    ASSERT_TRUE(Recorded(2));
    EXPECT_FALSE(m_recorder.records[1].press);
    EXPECT_EQ(m_recorder.HeldButtons(), 0u);
    EXPECT_EQ(m_program.stopped, 0);
    EXPECT_EQ(Text(IDC_STATUS), "Paused: Klikomat --resume plays on");
    EXPECT_EQ(Send("pause"), 1) << "already paused";

    EXPECT_EQ(Send("resume"), 0) << m_lastErr;
    ASSERT_TRUE(Recorded(3));
    EXPECT_TRUE(m_recorder.records[2].press);
    EXPECT_EQ(Text(IDC_STATUS), "Executing event: 1");
    EXPECT_EQ(Send("resume"), 1) << "not paused";

    EXPECT_EQ(Send("stop"), 0) << m_lastErr;
    ASSERT_TRUE(Recorded(4));
    EXPECT_EQ(m_recorder.HeldButtons(), 0u);
    EXPECT_EQ(m_program.stopped, 1);
}

TEST_F(VerbsInAHold, ToggleStartsARunOrStopsIt) {
    EXPECT_EQ(Send("toggle"), 0) << m_lastErr;
    ASSERT_TRUE(Recorded(1));
    EXPECT_TRUE(m_recorder.records[0].press);
    EXPECT_EQ(m_program.stopped, 0);

    EXPECT_EQ(Send("toggle"), 0) << m_lastErr;
    ASSERT_TRUE(Recorded(2));
    EXPECT_FALSE(m_recorder.records[1].press);
    EXPECT_EQ(m_recorder.HeldButtons(), 0u);
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
}

}  // namespace
}  // namespace klikomat::testing
