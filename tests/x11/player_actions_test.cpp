// The middle button, the wheel, drags and acting where the pointer is,
// played by Klikomat --play on a private Xvfb through XTest and seen by a
// full-screen X window of our own.
#include <gtest/gtest.h>

#include "tests/support/player_actions_suite.h"
#include "tests/support/xvfb_desktop.h"

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerActionsOnXvfb, PlayerActions, XvfbDesktop);
}  // namespace klikomat::testing
