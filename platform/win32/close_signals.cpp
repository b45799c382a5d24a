#include <windows.h>
#include <wx/app.h>

#include "platform/system/close_signals.h"

namespace klikomat {

namespace {

// How long a console being closed (or the session ending) waits for the
// window to close before Windows ends the process anyway.
constexpr int kCloseGraceMs = 2000;
constexpr int kCloseCheckMs = 50;

std::function<void()>* g_request = nullptr;

// Runs in a thread of the system's: the request goes to the UI thread.
BOOL WINAPI OnConsoleControl(DWORD type) {
    if (wxTheApp == nullptr || g_request == nullptr) return FALSE;
    wxTheApp->CallAfter([] { (*g_request)(); });
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: give the window the time to
        // finish a click's burst and close.
        for (int waited = 0; waited < kCloseGraceMs && wxTheApp != nullptr; waited += kCloseCheckMs) {
            Sleep(kCloseCheckMs);
        }
    }
    return TRUE;
}

}  // namespace

// Ctrl-C and Ctrl-Break in the console the window was started from, and that
// console closing, stand for the close signals of other systems. A window
// started from the desktop has no console; Windows closes it with a message.
void HandleCloseSignals(std::function<void()> request) {
    // Kept for the rest of the process, as the handler is.
    g_request = new std::function<void()>(std::move(request));
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace klikomat
