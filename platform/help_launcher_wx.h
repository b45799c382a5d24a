#pragma once

class wxWindow;

namespace klikomat {

// Asks the desktop to open the help page that lies beside the executable and
// is named after it (Klikomat.html). When the page is missing or no viewer can
// be started, says "Failed to launch help." in a box owned by owner.
void LaunchHelp(wxWindow* owner);

}  // namespace klikomat
