// The record's actions, the middle button, the wheel, drags and acting where
// the pointer is, played by Klikomat --play on a private headless mutter
// through the remote-desktop portal (the test answering its question), seen
// by a full-screen native Wayland window of our own.
#include <gtest/gtest.h>

#include "tests/support/player_actions_suite.h"
#include "tests/support/portal_suite_desktops.h"

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerActionsOnMutter, PlayerActions, MutterPortalDesktop);
}  // namespace klikomat::testing
