#include <windows.h>
#include <wx/app.h>
#include <wx/window.h>

#include "platform/window/message_box.h"

namespace klikomat {

// The system's own message box: owned by the window (which it disables while
// it is open), the application's name as caption; the window's timer goes on
// ticking in the box's message loop.
void ShowMessageBox(wxWindow* owner, const std::string& text, MessageIcon icon) {
    const UINT style = MB_OK | (icon == MessageIcon::Stop ? MB_ICONSTOP : MB_ICONEXCLAMATION);
    HWND ownerHandle = owner != nullptr ? static_cast<HWND>(owner->GetHandle()) : nullptr;
    MessageBoxW(ownerHandle, wxString::FromUTF8(text).wc_str(), wxTheApp->GetAppName().wc_str(), style);
}

}  // namespace klikomat
