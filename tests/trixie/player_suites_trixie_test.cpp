// The suites every desktop runs, played by the installed Klikomat --play on
// GNOME 48 in the Debian 13 system, its permission given once and kept.
#include <gtest/gtest.h>

#include "tests/support/player_actions_suite.h"
#include "tests/support/player_settings_suite.h"
#include "tests/trixie/gnome48_suite_desktop.h"

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerActionsOnGnome48, PlayerActions, Gnome48PortalDesktop);
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerSettingsOnGnome48, PlayerSettings, Gnome48PortalDesktop);
}  // namespace klikomat::testing
