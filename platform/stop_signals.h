#pragma once

#include <chrono>

namespace klikomat {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP taken as a request to stop instead of
// ending the process on the spot, so that a run can let go of the mouse buttons
// first. The waits below notice a request at once, including one that arrived
// just before the wait began. One instance at a time; the signals' previous
// handling is restored when it goes.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once a stop signal has been taken by one of the waits.
    bool Requested() const;

    // Block until the deadline (or for the duration) on the monotonic clock;
    // false, returning at once, when a stop is requested before or meanwhile.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    bool WaitFor(std::chrono::steady_clock::duration duration) {
        return WaitUntil(std::chrono::steady_clock::now() + duration);
    }
};

}  // namespace klikomat
