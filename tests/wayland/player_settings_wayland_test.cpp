// The extension block's settings played by Klikomat --play on a private
// headless sway through the wlroots virtual pointer, the buttons seen by a
// native Wayland client of our own.
#include <gtest/gtest.h>

#include "tests/support/player_settings_suite.h"
#include "tests/support/sway_desktop.h"

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerSettingsOnSway, PlayerSettings, SwayDesktop);
}  // namespace klikomat::testing
