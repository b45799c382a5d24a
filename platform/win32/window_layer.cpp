#include <windows.h>
#include <wx/toplevel.h>

#include "platform/window/window_layer.h"

namespace klikomat {

// Asked again at every call, also when the layer stays as it is, which puts
// the window in front of its layer each time; never activated, so that the
// program a run clicks keeps the keyboard.
void SetTopmost(wxTopLevelWindow* window, bool topmost) {
    // The toolkit's record of the style follows, so that it does not undo the
    // layer when it next updates the window's styles.
    const long style = window->GetWindowStyleFlag();
    const long wanted = topmost ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP;
    if (wanted != style) window->SetWindowStyleFlag(wanted);
    SetWindowPos(static_cast<HWND>(window->GetHandle()), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace klikomat
