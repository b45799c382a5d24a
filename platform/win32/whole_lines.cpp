#include <windows.h>
#include <wx/textctrl.h>

#include "platform/window/whole_lines.h"

namespace klikomat {

// An edit control scrolls by whole lines already (the wheel by the lines the
// user has set, three at first); only its height may cut the last line shown.
void ShowWholeLinesOnly(wxTextCtrl* box) {
    RECT format{};
    SendMessageW(static_cast<HWND>(box->GetHandle()), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // The edit control's lines are as high as its font's characters.
    const int line = box->GetCharHeight();
    const int shown = format.bottom - format.top;
    if (line <= 0 || shown <= line) return;
    const wxSize size = box->GetSize();
    box->SetSize(size.x, size.y - shown % line);
}

}  // namespace klikomat
