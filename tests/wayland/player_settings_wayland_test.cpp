// The extension block's settings played by Klikomat --play on a private
// headless sway through the wlroots virtual pointer, the buttons seen by a
// native Wayland client of our own.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/player_settings_suite.h"
#include "tests/support/wayland_click_recorder.h"
#include "tests/support/wayland_compositor.h"

namespace klikomat {

class SwayDesktop {
public:
    static constexpr const char* kBackend = "wlroots";
    // The compositor passes on the time the virtual pointer's client gives
    // each event, which Klikomat takes as it sends it.
    static constexpr long kStampLagMs = 0;

    SwayDesktop()
        : m_sway({testing::HeadlessOutput{0, 0, testing::kSettingsScreenWidth, testing::kSettingsScreenHeight, 1}}),
          m_recorder(m_sway) {}

    testing::ChildProcess::Environment Environment() const { return m_sway.Environment(); }

    // What the compositor sent before the player left reaches the recorder
    // in its own time: wait for the count, then for anything beyond it.
    std::vector<testing::ButtonRecord> Buttons(std::size_t count) {
        m_recorder.WaitForButtons(m_taken + count, std::chrono::seconds(30));
        m_recorder.Settle();
        std::vector<testing::ButtonRecord> all = m_recorder.Records();
        std::vector<testing::ButtonRecord> taken(all.begin() + static_cast<std::ptrdiff_t>(m_taken), all.end());
        m_taken = all.size();
        return taken;
    }

private:
    testing::SwayServer m_sway;
    testing::WaylandClickRecorder m_recorder;
    std::size_t m_taken = 0;
};

}  // namespace klikomat

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerSettingsOnSway, PlayerSettings, klikomat::SwayDesktop);
}  // namespace klikomat::testing
