#include <windows.h>
#include <wx/toplevel.h>

#include "platform/window/window_raise.h"

namespace klikomat {

// Above the other windows of its layer (the topmost one with Always on top),
// without activation: the program just clicked keeps the keyboard.
void RaiseWithoutActivating(wxTopLevelWindow* window) {
    const auto handle = static_cast<HWND>(window->GetHandle());
    const bool topmost = (GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    SetWindowPos(handle, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace klikomat
