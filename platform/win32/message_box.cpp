#include <windows.h>
#include <algorithm>
#include <wx/app.h>
#include <wx/window.h>

#include "platform/window/message_box.h"

namespace klikomat {

namespace {

HWND g_boxOwner = nullptr;
HHOOK g_centring = nullptr;

// The box is activated once laid out: then it is moved over the middle of
// its owner, kept on the owner's monitor, and the hook goes.
LRESULT CALLBACK CentreOverOwner(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_centring != nullptr) {
        HWND box = reinterpret_cast<HWND>(wParam);
        RECT owner{};
        RECT rect{};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetWindowRect(g_boxOwner, &owner) && GetWindowRect(box, &rect) &&
            GetMonitorInfoW(MonitorFromWindow(g_boxOwner, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const int width = rect.right - rect.left;
            const int height = rect.bottom - rect.top;
            const RECT& area = monitor.rcWork;
            const int left = std::max<LONG>(area.left, std::min<LONG>((owner.left + owner.right - width) / 2,
                                                                      area.right - width));
            const int top = std::max<LONG>(area.top, std::min<LONG>((owner.top + owner.bottom - height) / 2,
                                                                    area.bottom - height));
            SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        UnhookWindowsHookEx(g_centring);
        g_centring = nullptr;
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// The system's own message box: owned by the window (which it disables while
// it is open) and over its middle, the application's name as caption; the
// window's timer goes on ticking in the box's message loop.
void ShowMessageBox(wxWindow* owner, const std::string& text, MessageIcon icon) {
    const UINT style = MB_OK | (icon == MessageIcon::Stop ? MB_ICONSTOP : MB_ICONEXCLAMATION);
    HWND ownerHandle = owner != nullptr ? static_cast<HWND>(owner->GetHandle()) : nullptr;
    // The system opens a box in the middle of the screen, whatever its owner.
    if (ownerHandle != nullptr && g_centring == nullptr) {
        g_boxOwner = GetAncestor(ownerHandle, GA_ROOT);
        g_centring = SetWindowsHookExW(WH_CBT, CentreOverOwner, nullptr, GetCurrentThreadId());
    }
    MessageBoxW(ownerHandle, wxString::FromUTF8(text).wc_str(), wxTheApp->GetAppName().wc_str(), style);
    if (g_centring != nullptr) {
        UnhookWindowsHookEx(g_centring);
        g_centring = nullptr;
    }
}

}  // namespace klikomat
