// A window that logs the mouse messages it receives, one line each, to a
// file the tests read while it runs:
//   down left|right|middle X Y     a press and where it landed
//   double left|right X Y
//   up left|right|middle           a release: it belongs to the press before
//                                  it, and under Wine its position can be one
//                                  the X pointer held a moment earlier
//   move X Y                       only while the left or right button is
//                                  down: a drag's way
//   wheel X Y DELTA, hwheel X Y DELTA
//                                  the wheel's turn (120 a notch: up and
//                                  right positive) where the pointer was
// Positions are screen pixels. Usage: click_target LOG_FILE X Y WIDTH HEIGHT.
// The first line is "ready", written once the window is on screen.
#include <windows.h>
#include <windowsx.h>

#include <cstdlib>
#include <string>

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;

void Log(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(g_log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// What happened and where, in screen pixels.
void LogAt(HWND window, const std::string& what, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &point);
    Log(what + " " + std::to_string(point.x) + " " + std::to_string(point.y));
}

void LogPress(HWND window, const char* what, const char* button, LPARAM lParam) {
    LogAt(window, std::string(what) + " " + button, lParam);
}

// Where the pointer was when the message was sent: Wine gives a horizontal
// wheel's position in the window's coordinates, unlike Windows.
void LogWheel(const char* what, WPARAM wParam) {
    const DWORD at = GetMessagePos();
    Log(std::string(what) + " " + std::to_string(GET_X_LPARAM(at)) + " " + std::to_string(GET_Y_LPARAM(at)) + " " +
        std::to_string(GET_WHEEL_DELTA_WPARAM(wParam)));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: LogPress(window, "down", "left", lParam); return 0;
    case WM_RBUTTONDOWN: LogPress(window, "down", "right", lParam); return 0;
    case WM_MBUTTONDOWN: LogPress(window, "down", "middle", lParam); return 0;
    case WM_LBUTTONDBLCLK: LogPress(window, "double", "left", lParam); return 0;
    case WM_RBUTTONDBLCLK: LogPress(window, "double", "right", lParam); return 0;
    case WM_LBUTTONUP: Log("up left"); return 0;
    case WM_RBUTTONUP: Log("up right"); return 0;
    case WM_MBUTTONUP: Log("up middle"); return 0;
    case WM_MOUSEMOVE:
        if (wParam & (MK_LBUTTON | MK_RBUTTON)) LogAt(window, "move", lParam);
        return 0;
    case WM_MOUSEWHEEL: LogWheel("wheel", wParam); return 0;
    case WM_MOUSEHWHEEL: LogWheel("hwheel", wParam); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    g_log = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (g_log == INVALID_HANDLE_VALUE) return 1;

    // No CS_DBLCLKS: a double click arrives as two presses, as it was sent.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"KlikomatClickTarget";
    RegisterClassW(&windowClass);

    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Click target", WS_POPUP | WS_VISIBLE,
                                  std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return 1;
    UpdateWindow(window);
    Log("ready");

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
