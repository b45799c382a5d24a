#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/mutter_desktop.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"

namespace klikomat::testing {

// A private GNOME desktop with headless gnome-shell in mutter's place
// (tests/support/gnome_shell_desktop.sh, KLIKOMAT_GNOME_SHELL_DESKTOP_SCRIPT):
// the global shortcuts portal works there. Answered as MutterDesktop is.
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
        : MutterDesktop(ScriptWithEntry(),
                        "gnome-shell, gnome-control-center, pipewire, wireplumber and xdg-desktop-portal-gnome") {}

    // Presses Add in the shortcuts dialog, which must be showing.
    void AddShortcuts() {
        Pointer().Click(kShortcutsDialogX, kShortcutsDialogY);
        Pointer().Click(kAddShortcutsX, kAddShortcutsY);
    }

private:
    // GNOME takes shortcuts only from a program it finds a desktop entry for,
    // by the app id the program registers (Klikomat's own, whose Exec must
    // exist). The script puts this one among the session's entries.
    static std::string ScriptWithEntry() {
        static const TempDir dir;
        const std::string entry = dir.File("io.github.klikomat.Klikomat.desktop");
        WriteBytes(entry, "[Desktop Entry]\nType=Application\nName=Klikomat\nExec=/bin/true\n");
        setenv("KLIKOMAT_APP_ENTRY", entry.c_str(), 1);
        return KLIKOMAT_GNOME_SHELL_DESKTOP_SCRIPT;
    }
};

}  // namespace klikomat::testing
