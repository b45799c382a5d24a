#pragma once

class wxTopLevelWindow;

namespace klikomat {

// Asks the window manager to put a top-level window above the other windows
// of its layer without activating it: the keyboard stays where it is.
void RaiseWithoutActivating(wxTopLevelWindow* window);

}  // namespace klikomat
