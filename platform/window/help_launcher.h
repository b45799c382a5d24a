#pragma once

class wxWindow;

namespace klikomat {

// Asks the desktop to open the help page: the one beside the executable and
// named after it (Klikomat.html in a build tree), else the one installed under
// the executable's prefix (share/klikomat/Klikomat.html). When the page is
// missing or no viewer can be started, says "Failed to launch help." in a box
// owned by owner.
void LaunchHelp(wxWindow* owner);

}  // namespace klikomat
