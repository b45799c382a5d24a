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
    static constexpr int kF9 = 67;
    // The consent dialog is centred below the shell's top bar, which the
    // full-screen recorder hides: 16 pixels lower than on mutter alone.
    static constexpr ConsentDialogLayout kConsentDialog = {767, 307, 794, 173, 232, 173, true, 512, 367, 200, 576};

    GnomeShellDesktop()
        : MutterDesktop(KLIKOMAT_GNOME_SHELL_DESKTOP_SCRIPT,
                        "gnome-shell, gnome-control-center, pipewire, wireplumber and xdg-desktop-portal-gnome",
                        kConsentDialog) {}

    // As on mutter alone, after one more click on the dialog's text: the shell
    // keeps the focus on the window that was active (the window under test),
    // and the dialog takes its first click after the dropped one only as the
    // focus.
    void GiveConsent() {
        Pointer().Click(kConsentDialog.textX, kConsentDialog.textY);
        MutterDesktop::GiveConsent();
    }

    // Presses Add in the shortcuts dialog, which must be showing.
    void AddShortcuts() {
        Pointer().Click(kShortcutsDialogX, kShortcutsDialogY);
        Pointer().Click(kAddShortcutsX, kAddShortcutsY);
    }
};

}  // namespace klikomat::testing
