#include "platform/window/window_layer.h"

#include <wx/toplevel.h>

namespace klikomat {

// Only a change reaches the window manager: the run shows an event at every
// step, and asking again each time would pull the window to the front and take
// the keyboard from the program being clicked.
void SetTopmost(wxTopLevelWindow* window, bool topmost) {
    if (window->HasFlag(wxSTAY_ON_TOP) == topmost) return;
    const long style = window->GetWindowStyleFlag();
    window->SetWindowStyleFlag(topmost ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP);
    window->Raise();
}

}  // namespace klikomat
