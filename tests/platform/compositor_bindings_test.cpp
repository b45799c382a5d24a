#include "platform/keys/compositor_bindings.h"

#include <gtest/gtest.h>

namespace klikomat {
namespace {

// The lines the Keys box shows where the desktop grabs no key: each key as
// sway names it, the hold key's release bound apart, a button heard over
// every window, and the usual keys for the ones not chosen.
TEST(SwayBindLines, BindTheChosenKeysToTheVerbs) {
    const struct {
        const char* command;
        const char* stop;
        const char* toggle;
        const char* hold;
        const char* lines;
    } cases[] = {
        {"/usr/bin/Klikomat", "", "", "",
         "bindsym --no-repeat F8 exec /usr/bin/Klikomat --stop\n"
         "bindsym --no-repeat F6 exec /usr/bin/Klikomat --toggle\n"
         "bindsym F7 exec /usr/bin/Klikomat --resume\n"
         "bindsym --release F7 exec /usr/bin/Klikomat --pause\n"},
        {"/opt/k/Klikomat", "Pause", "ctrl+shift+F9", "super+alt+KP_5",
         "bindsym --no-repeat Pause exec /opt/k/Klikomat --stop\n"
         "bindsym --no-repeat Ctrl+Shift+F9 exec /opt/k/Klikomat --toggle\n"
         "bindsym Mod1+Mod4+KP_5 exec /opt/k/Klikomat --resume\n"
         "bindsym --release Mod1+Mod4+KP_5 exec /opt/k/Klikomat --pause\n"},
        {"/home/a b/Klikomat", "F8", "Button8", "Button9",
         "bindsym --no-repeat F8 exec '/home/a b/Klikomat' --stop\n"
         "bindsym --no-repeat --whole-window button8 exec '/home/a b/Klikomat' --toggle\n"
         "bindsym --whole-window button9 exec '/home/a b/Klikomat' --resume\n"
         "bindsym --whole-window --release button9 exec '/home/a b/Klikomat' --pause\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SwayBindLines(c.command, c.stop, c.toggle, c.hold), c.lines) << c.toggle;
    }
}

}  // namespace
}  // namespace klikomat
