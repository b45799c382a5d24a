#pragma once

class wxDialog;

namespace klikomat {

// Keeps a dialog that sizes itself (the file dialogs) within the monitor its
// parent is on, so that its buttons stay in reach. Call before showing it.
void FitOnParentsMonitor(wxDialog& dialog);

}  // namespace klikomat
