#include <windows.h>
#include <windowsx.h>
#include <wx/event.h>
#include <wx/window.h>

#include <optional>

#include "platform/win32/position_teacher.h"

namespace klikomat {

namespace {

constexpr wchar_t kCoverClass[] = L"KlikomatTeachingCover";

// Teaching on Windows: a window of our own over every monitor, nearly
// transparent, takes the one press and its release, so neither reaches the
// program under it. A capture alone would not do: Windows brings a press over
// another program's window to the capturing window only while a button
// pressed over ours is down. The cover never activates, so the keys (Esc)
// still go to Klikomat's window, and its class's cross-hair is the pointer
// over every window meanwhile.
class CoverPositionTeacher final : public PositionTeacher {
public:
    explicit CoverPositionTeacher(wxWindow* surface) {
        // Once the cover has gone (F1), a press on the window still ends teaching.
        auto onPress = [this](wxMouseEvent& event) {
            if (m_teaching && m_cover == nullptr) {
                const wxPoint at = static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(event.GetPosition());
                Teach(ScreenPoint{at.x, at.y});
            }
            event.Skip();
        };
        surface->Bind(wxEVT_LEFT_DOWN, onPress);
        for (wxWindow* child : surface->GetChildren()) child->Bind(wxEVT_LEFT_DOWN, onPress);
    }

    ~CoverPositionTeacher() override { Close(); }

    bool Begin(Taught onTaught, Cancelled) override {
        m_onTaught = std::move(onTaught);
        m_teaching = true;
        return m_cover != nullptr || Open();
    }

    void LetGo() override {
        if (!m_pressed) Close();
    }

    void Cancel() override {
        m_teaching = false;
        m_onTaught = nullptr;
        Close();
    }

private:
    static bool RegisterCoverClass() {
        static const bool registered = [] {
            WNDCLASSEXW type{};
            type.cbSize = sizeof type;
            type.lpfnWndProc = CoverProcedure;
            type.hInstance = GetModuleHandleW(nullptr);
            type.hCursor = LoadCursor(nullptr, IDC_CROSS);
            type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            type.lpszClassName = kCoverClass;
            return RegisterClassExW(&type) != 0;
        }();
        return registered;
    }

    bool Open() {
        if (!RegisterCoverClass()) return false;
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        m_cover = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass,
                                  L"", WS_POPUP, left, top, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                  GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
        if (m_cover == nullptr) return false;
        SetWindowLongPtrW(m_cover, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The least opacity that still takes the clicks: a fully transparent
        // layered window lets them through.
        SetLayeredWindowAttributes(m_cover, 0, 1, LWA_ALPHA);
        ShowWindow(m_cover, SW_SHOWNOACTIVATE);
        SetWindowPos(m_cover, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetCursor(LoadCursor(nullptr, IDC_CROSS));
        return true;
    }

    void Close() {
        m_pressed = false;
        if (m_cover == nullptr) return;
        HWND cover = m_cover;
        m_cover = nullptr;
        if (GetCapture() == cover) ReleaseCapture();
        DestroyWindow(cover);
    }

    void Teach(std::optional<ScreenPoint> position) {
        if (!m_teaching) return;
        m_teaching = false;
        const PositionTeacher::Taught taught = std::move(m_onTaught);
        m_onTaught = nullptr;
        if (taught) taught(position);
    }

    static LRESULT CALLBACK CoverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CoverPositionTeacher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr || self->m_cover != window) return DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_LBUTTONDOWN: {
            // The position the press itself carries; the cover stays, holding
            // the pointer, until the release, which would otherwise reach the
            // window under it.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(window, &at);
            self->m_pressed = true;
            SetCapture(window);
            self->Teach(ScreenPoint{at.x, at.y});
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (self->m_pressed) self->Close();
            return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // Other buttons reach nothing while teaching, as the click does.
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    HWND m_cover = nullptr;
    PositionTeacher::Taught m_onTaught;
    bool m_teaching = false;
    bool m_pressed = false;
};

}  // namespace

std::unique_ptr<PositionTeacher> OpenWin32CoverPositionTeacher(wxWindow* surface) {
    return std::make_unique<CoverPositionTeacher>(surface);
}

}  // namespace klikomat
