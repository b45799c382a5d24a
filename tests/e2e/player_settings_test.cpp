// The extension block's settings played by Klikomat --play on a private Xvfb
// through XTest, the buttons seen by a full-screen X window of our own.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/click_recorder.h"
#include "tests/support/player_settings_suite.h"
#include "tests/support/xvfb_server.h"

namespace klikomat {

class XvfbDesktop {
public:
    static constexpr const char* kBackend = "x11";
    // The server stamps an event when it handles it, so a press it handles
    // late on a busy machine looks held for less than it was.
    static constexpr long kStampLagMs = 100;

    XvfbDesktop()
        : m_server(testing::kSettingsScreenWidth, testing::kSettingsScreenHeight), m_recorder(m_server.display()) {}

    testing::ChildProcess::Environment Environment() const { return {{"DISPLAY", m_server.display()}}; }

    // The player has exited, so its requests have all been handled: after a
    // round trip every button event they caused is here.
    std::vector<testing::ButtonRecord> Buttons(std::size_t) {
        m_recorder.Sync();
        return std::exchange(m_recorder.records, {});
    }

private:
    testing::XvfbServer m_server;
    testing::ClickRecorder m_recorder;
};

}  // namespace klikomat

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerSettingsOnXvfb, PlayerSettings, klikomat::XvfbDesktop);
}  // namespace klikomat::testing
