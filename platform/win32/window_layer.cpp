#include <windows.h>
#include <wx/toplevel.h>

#include "platform/window_layer.h"

namespace klikomat {

// Asked again at every call, also when the layer stays as it is: with no
// SWP_NOACTIVATE, the window is activated and raised each time, which is how
// the option keeps it in front while a run shows one event after another.
void SetTopmost(wxTopLevelWindow* window, bool topmost) {
    // The toolkit's record of the style follows, so that it does not undo the
    // layer when it next updates the window's styles.
    const long style = window->GetWindowStyleFlag();
    const long wanted = topmost ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP;
    if (wanted != style) window->SetWindowStyleFlag(wanted);
    SetWindowPos(static_cast<HWND>(window->GetHandle()), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace klikomat
