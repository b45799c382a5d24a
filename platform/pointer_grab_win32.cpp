#include <windows.h>
#include <wx/window.h>

#include "platform/pointer_grab.h"

namespace klikomat {

namespace {

HWND HandleOf(wxWindow* window) {
    return static_cast<HWND>(window->GetHandle());
}

}  // namespace

// SetCapture from the window that has just been clicked (Set): the next press
// anywhere comes to it as a press in its own coordinates. The keyboard is not
// affected. Windows takes the capture away when another window captures or
// the window is deactivated; Held() then says so.
bool PointerGrab::Take(wxWindow* window) {
    HWND handle = HandleOf(window);
    if (handle == nullptr) return false;
    SetCapture(handle);
    if (GetCapture() != handle) return false;
    m_window = window;
    return true;
}

void PointerGrab::Release() {
    if (Held()) ReleaseCapture();
    m_window = nullptr;
}

bool PointerGrab::Held() const {
    return m_window != nullptr && GetCapture() == HandleOf(m_window);
}

}  // namespace klikomat
