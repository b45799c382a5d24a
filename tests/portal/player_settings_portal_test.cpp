// The extension block's settings played by Klikomat --play on a private
// headless mutter through the remote-desktop portal (the test answering its
// question), the buttons seen by a full-screen native Wayland window of our
// own.
#include <gtest/gtest.h>

#include "tests/support/player_settings_suite.h"
#include "tests/support/portal_suite_desktops.h"

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerSettingsOnMutter, PlayerSettings, MutterPortalDesktop);
}  // namespace klikomat::testing
