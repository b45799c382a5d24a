// The middle button, the wheel, drags and acting where the pointer is,
// played by Klikomat --play on a private headless sway through the wlroots
// virtual pointer and seen by a native Wayland client of our own.
#include <gtest/gtest.h>

#include "tests/support/player_actions_suite.h"
#include "tests/support/sway_desktop.h"

namespace klikomat::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PlayerActionsOnSway, PlayerActions, SwayDesktop);
}  // namespace klikomat::testing
