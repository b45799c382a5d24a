#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/windows/win32_process.h"

// Windows of other processes found and read from outside, as a user sees them.
namespace klikomat::testing {

using namespace std::chrono_literals;

// Far beyond what Wine takes on an idle machine: a busy one may take many
// times that.
inline constexpr auto kGenerousWait = 30s;

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kGenerousWait) {
    for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// A process number of 0 matches a window of any process.
struct WindowSearch {
    DWORD processId;
    std::wstring title;
    HWND found = nullptr;
};

inline BOOL CALLBACK MatchTopWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if ((search->processId == 0 || processId == search->processId) && IsWindowVisible(window) && search->title == title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of that process (0: of any) with that title,
// once it is there.
inline HWND WaitForWindow(DWORD processId, const std::wstring& title) {
    WindowSearch search{processId, title};
    WaitFor(
        [&] {
            EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        30s);
    return search.found;
}

struct ControlSearch {
    int id;
    HWND found = nullptr;
};

inline BOOL CALLBACK MatchControl(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<ControlSearch*>(parameter);
    if (GetDlgCtrlID(window) != search->id) return TRUE;
    search->found = window;
    return FALSE;
}

// A control of the window, found by its number as the window's code finds it.
inline HWND Control(HWND window, int id) {
    ControlSearch search{id};
    EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The control's text in UTF-8.
inline std::string TextOf(HWND control) {
    wchar_t text[512] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length);
    return Utf8(text);
}

}  // namespace klikomat::testing
