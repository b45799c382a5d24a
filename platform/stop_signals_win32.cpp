#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/stop_signals.h"

namespace klikomat {

namespace {

// How long a console being closed (or the session ending) waits for the run to
// let go of the mouse buttons before Windows ends the process anyway.
constexpr DWORD kCloseGraceMs = 2000;

std::atomic<bool> g_stopRequested{false};
// Set by the handler; every wait includes it, so a stop ends a wait at once.
// Both events live as long as the process: a handler still running in its own
// thread after an instance has gone may use them.
const HANDLE g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
// Set when the instance goes: the handler of a closing console waits for it.
const HANDLE g_finishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);

BOOL WINAPI OnConsoleControl(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_stopRequested = true;
        SetEvent(g_stopEvent);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this handler returns: give the run the time to
        // release its buttons first.
        g_stopRequested = true;
        SetEvent(g_stopEvent);
        WaitForSingleObject(g_finishedEvent, kCloseGraceMs);
        return TRUE;
    default:
        return FALSE;
    }
}

// A high-resolution waitable timer where Windows has one (10 version 1803 and
// later), else a plain one, which follows the system timer's resolution.
HANDLE CreateWaitTimer() {
    constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
    if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    return timer;
}

HANDLE g_waitTimer = nullptr;

}  // namespace

// Ctrl-C and Ctrl-Break in the console, and the console closing, stand for the
// stop signals of other systems.
StopSignals::StopSignals() {
    g_stopRequested = false;
    ResetEvent(g_stopEvent);
    ResetEvent(g_finishedEvent);
    g_waitTimer = CreateWaitTimer();
    timeBeginPeriod(1);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopSignals::~StopSignals() {
    SetEvent(g_finishedEvent);
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    timeEndPeriod(1);
    CloseHandle(g_waitTimer);
    g_waitTimer = nullptr;
}

bool StopSignals::Requested() const { return g_stopRequested; }

bool StopSignals::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    for (;;) {
        if (g_stopRequested) return false;
        const auto left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero()) return !g_stopRequested;
        // Relative due times are negative counts of 100 ns.
        LARGE_INTEGER due;
        due.QuadPart = -std::max<long long>(1, duration_cast<nanoseconds>(left).count() / 100);
        if (g_waitTimer == nullptr || !SetWaitableTimer(g_waitTimer, &due, 0, nullptr, nullptr, FALSE)) {
            const auto ms = duration_cast<milliseconds>(left).count();
            if (WaitForSingleObject(g_stopEvent, static_cast<DWORD>(ms > 0 ? ms : 1)) == WAIT_OBJECT_0) return false;
            continue;
        }
        const HANDLE handles[] = {g_stopEvent, g_waitTimer};
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) return false;
        // The timer has fired; the loop checks the clock again in case it fired early.
    }
}

}  // namespace klikomat
