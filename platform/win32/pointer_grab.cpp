#include <windows.h>
#include <wx/window.h>

#include "platform/input/pointer_grab.h"

namespace klikomat {

namespace {

HWND HandleOf(wxWindow* window) {
    return static_cast<HWND>(window->GetHandle());
}

// Down by the messages handled so far, or by the mouse now: either way a
// release is still to come. Wine's thread state can lag behind the press
// being handled, the mouse's state behind a release still in the queue.
bool PrimaryButtonDown() {
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return GetKeyState(button) < 0 || GetAsyncKeyState(button) < 0;
}

// The window that keeps the capture until the release of the press that
// ended the grab, and the windows whose releases are watched for that.
HWND g_releaseOnButtonUp = nullptr;
wxWindow* g_watchedWindow = nullptr;

void WatchButtonUp(wxWindow* window) {
    if (window == g_watchedWindow) return;
    g_watchedWindow = window;
    window->Bind(wxEVT_LEFT_UP, [window](wxMouseEvent& event) {
        if (g_releaseOnButtonUp == HandleOf(window) && GetCapture() == g_releaseOnButtonUp) ReleaseCapture();
        g_releaseOnButtonUp = nullptr;
        event.Skip();
    });
}

}  // namespace

// The press's own position, from the window it came to: under capture that is
// the capturing window, in whose coordinates a press anywhere is given.
std::optional<wxPoint> PressScreenPosition(const wxMouseEvent& press) {
    auto* window = dynamic_cast<wxWindow*>(press.GetEventObject());
    if (window == nullptr) return std::nullopt;
    return window->ClientToScreen(press.GetPosition());
}

// SetCapture from the window that has just been clicked (Set): the next press
// anywhere comes to it as a press in its own coordinates. The keyboard is not
// affected. Windows takes the capture away when another window captures or
// the window is deactivated; Held() then says so.
bool PointerGrab::Take(wxWindow* window) {
    HWND handle = HandleOf(window);
    if (handle == nullptr) return false;
    g_releaseOnButtonUp = nullptr;
    SetCapture(handle);
    if (GetCapture() != handle) return false;
    // No window sets its own cursor while the capture is held: the cross-hair
    // stays over every window, showing that the next click is taken.
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    WatchButtonUp(window);
    m_window = window;
    return true;
}

// While the press that ended the grab is still held, the capture stays until
// its release has come here: let go at once, the release would reach the
// window under the pointer, a release with no press before it.
void PointerGrab::Release() {
    if (Held()) {
        if (PrimaryButtonDown()) {
            g_releaseOnButtonUp = HandleOf(m_window);
        } else {
            ReleaseCapture();
        }
    }
    m_window = nullptr;
}

bool PointerGrab::Held() const {
    return m_window != nullptr && GetCapture() == HandleOf(m_window);
}

}  // namespace klikomat
