#pragma once

class wxDialog;

namespace klikomat {

// Keeps a dialog that sizes itself (the file dialogs) within the monitor its
// parent is on, so that its buttons stay in reach. Call before showing it.
void FitOnParentsMonitor(wxDialog& dialog);

// Widens a dialog sized to its controls to what its title needs where the
// system draws the title bar in the dialog's own width (Windows); elsewhere
// the window manager shows the title as it can, and nothing moves.
void FitTitle(wxDialog& dialog);

}  // namespace klikomat
