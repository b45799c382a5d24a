#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/system/stop_signals.h"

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

bool StopSignals::Requested() const { return g_stopRequested || m_stopAsked; }

// Descriptors here are the values of waitable handles (an event set at each
// press of the stop key); Windows handles fit in 32 bits.
bool StopSignals::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    const auto handleOf = [](int descriptor) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor)); };
    for (;;) {
        if (Requested() || m_connectionLost || m_interrupted) return false;
        const auto left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero()) return !Requested();

        HANDLE handles[MAXIMUM_WAIT_OBJECTS] = {g_stopEvent};
        DWORD count = 1;
        DWORD timeoutMs = INFINITE;
        // Relative due times are negative counts of 100 ns.
        LARGE_INTEGER due;
        due.QuadPart = -std::max<long long>(1, duration_cast<nanoseconds>(left).count() / 100);
        if (g_waitTimer != nullptr && SetWaitableTimer(g_waitTimer, &due, 0, nullptr, nullptr, FALSE)) {
            handles[count++] = g_waitTimer;
        } else {
            const auto ms = duration_cast<milliseconds>(left).count();
            timeoutMs = static_cast<DWORD>(ms > 0 ? ms : 1);
        }
        const DWORD firstWatch = count;
        std::vector<const Watch*> watched;
        for (const Watch& watch : m_watches) {
            if (watch.descriptor < 0 || count + 1 >= MAXIMUM_WAIT_OBJECTS) continue;
            watched.push_back(&watch);
            handles[count++] = handleOf(watch.descriptor);
        }
        const DWORD connectionIndex = m_connection >= 0 ? count : MAXDWORD;
        if (m_connection >= 0) handles[count++] = handleOf(m_connection);

        const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeoutMs);
        if (result == WAIT_OBJECT_0) return false;
        if (result >= WAIT_OBJECT_0 + firstWatch && result < WAIT_OBJECT_0 + firstWatch + watched.size() &&
            watched[result - WAIT_OBJECT_0 - firstWatch]->isStop()) {
            m_stopAsked = true;
        }
        if (result == WAIT_OBJECT_0 + connectionIndex && !m_stillThere()) m_connectionLost = true;
        if (result == WAIT_FAILED) {
            // A handle that is no longer valid must not become a busy loop.
            m_watches.clear();
            m_connection = -1;
        }
        // The timer has fired, or something else was taken in: the loop checks
        // the clock again, also in case the timer fired early.
    }
}

void RaiseStopSignal() {
    g_stopRequested = true;
    SetEvent(g_stopEvent);
}

}  // namespace klikomat
