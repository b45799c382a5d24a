#pragma once

#include "tests/support/mutter_desktop.h"

namespace klikomat::testing {

// A private GNOME desktop with headless gnome-shell in mutter's place
// (tests/support/gnome_shell_desktop.sh, KLIKOMAT_GNOME_SHELL_DESKTOP_SCRIPT):
// the global shortcuts portal works there for a program whose desktop entry
// is installed (Klikomat's package). Answered as MutterDesktop is.
class GnomeShellDesktop : public MutterDesktop {
public:
    // Where GNOME 48's "Add Keyboard Shortcuts" dialog (1024 x 768, the
    // DejaVu fonts) has a blank spot, which gives it the focus, and Add.
    static constexpr int kShortcutsDialogX = 512;
    static constexpr int kShortcutsDialogY = 366;
    static constexpr int kAddShortcutsX = 714;
    static constexpr int kAddShortcutsY = 318;
    static constexpr int kF8 = 66;  // evdev

    GnomeShellDesktop()
        : MutterDesktop(KLIKOMAT_GNOME_SHELL_DESKTOP_SCRIPT,
                        "gnome-shell, gnome-control-center, pipewire, wireplumber and xdg-desktop-portal-gnome") {}

    // Presses Add in the shortcuts dialog, which must be showing.
    void AddShortcuts() {
        Pointer().Click(kShortcutsDialogX, kShortcutsDialogY);
        Pointer().Click(kAddShortcutsX, kAddShortcutsY);
    }
};

}  // namespace klikomat::testing
