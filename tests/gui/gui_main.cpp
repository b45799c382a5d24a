/*
 * Runs the linked GoogleTest tests under a GuiEnvironment that GoogleTest owns.
 */
#include "tests/gui/gui_harness.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new klikomat::testing::GuiEnvironment);
    return RUN_ALL_TESTS();
}
