#include "platform/system/stop_signals.h"

#include <sys/prctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

namespace klikomat {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_stopRequested = 0;
struct sigaction g_previousActions[sizeof kStopSignals / sizeof kStopSignals[0]];
sigset_t g_previousMask;
// The process's mask with the stop signals let through; only the waits use it.
sigset_t g_waitMask;

extern "C" void OnStopSignal(int) { g_stopRequested = 1; }

}  // namespace

StopSignals::StopSignals() {
    g_stopRequested = 0;
    // The signals stay blocked except inside pselect, which unblocks them and
    // waits in one step: a signal cannot slip in between a check and a wait.
    sigset_t stopSet;
    sigemptyset(&stopSet);
    for (int signal : kStopSignals) sigaddset(&stopSet, signal);
    sigprocmask(SIG_BLOCK, &stopSet, &g_previousMask);
    g_waitMask = g_previousMask;
    for (int signal : kStopSignals) sigdelset(&g_waitMask, signal);

    // These waits are the run's clock: the kernel would otherwise let each one
    // run up to 50 us late, and every late microsecond lengthens a period.
    prctl(PR_SET_TIMERSLACK, 1UL);

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &action, &g_previousActions[i]);
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &g_previousActions[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &g_previousMask, nullptr);
}

bool StopSignals::Requested() const { return g_stopRequested != 0 || m_stopAsked; }

bool StopSignals::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    for (;;) {
        if (Requested() || m_connectionLost || m_interrupted) return false;
        const auto left = duration_cast<nanoseconds>(deadline - steady_clock::now());
        // The kernel lets a select timeout run late by about 0.1% of its length
        // (a millisecond in a second): wait short of a far deadline first, then
        // for the little that is left. A deadline already past still waits for
        // zero time, letting a pending signal in.
        const auto wait = left <= nanoseconds(0) ? nanoseconds(0) : left > 1ms ? left - left / 256 : left;
        const timespec timeout{static_cast<std::time_t>(wait.count() / 1'000'000'000),
                               static_cast<long>(wait.count() % 1'000'000'000)};
        fd_set readable;
        FD_ZERO(&readable);
        if (m_connection >= 0) FD_SET(m_connection, &readable);
        int highest = m_connection;
        for (const Watch& watch : m_watches) {
            if (watch.descriptor < 0) continue;
            FD_SET(watch.descriptor, &readable);
            highest = std::max(highest, watch.descriptor);
        }
        const int result = pselect(highest + 1, highest >= 0 ? &readable : nullptr, nullptr, nullptr, &timeout,
                                   &g_waitMask);
        if (result > 0) {
            for (const Watch& watch : m_watches) {
                if (watch.descriptor >= 0 && FD_ISSET(watch.descriptor, &readable) && watch.isStop()) m_stopAsked = true;
            }
            if (m_connection >= 0 && FD_ISSET(m_connection, &readable) && !m_stillThere()) m_connectionLost = true;
            if (!Requested() && !m_connectionLost && !m_interrupted && steady_clock::now() >= deadline) return true;
            continue;
        }
        if (result == 0 && wait >= left) return !Requested();  // the deadline has passed
        // An error other than a signal (none is expected) must not become a busy loop.
        if (result < 0 && errno != EINTR) return !Requested();
    }
}

// To the process, not the calling thread: the signals are blocked everywhere
// but in the waits.
void RaiseStopSignal() {
    kill(getpid(), SIGTERM);
}

}  // namespace klikomat
