// The extension block's settings played by Klikomat --play on a private Xvfb
// through XTest, the buttons seen by a full-screen X window of our own.
#include <gtest/gtest.h>

#include "tests/support/player_settings_suite.h"
#include "tests/support/xvfb_desktop.h"

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerSettingsOnXvfb, PlayerSettings, XvfbDesktop);
}  // namespace klikomat::testing
