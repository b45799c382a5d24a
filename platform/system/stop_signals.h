#pragma once

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace klikomat {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP taken as a request to stop instead of
// ending the process on the spot, so that a run can let go of the mouse buttons
// first; and the display watched while waiting, so that a day-long wait notices
// at once when it goes away. The waits below notice a request at once, including one that arrived
// just before the wait began. One instance at a time; the signals' previous
// handling is restored when it goes.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once a stop signal has been taken by one of the waits, or the
    // watched descriptor has asked for a stop.
    bool Requested() const;

    // The waits also watch one connection: whenever descriptor turns readable
    // they call stillThere, which takes in what arrived, and end once it says
    // the other end has gone.
    void WatchConnection(int descriptor, std::function<bool()> stillThere);
    // True once a wait has found the watched connection gone.
    bool ConnectionLost() const { return m_connectionLost; }
    // A second way to ask for a stop, such as a stop key: the waits also end
    // when descriptor turns readable and isStop(), which must not block, then
    // returns true. isStop() is also asked once at once. Each call adds one
    // more descriptor (the run's keys, the requests from a terminal).
    void WatchDescriptor(int descriptor, std::function<bool()> isStop);

    // Ends the wait in progress, or the next one, without a stop: a pause or
    // a resume that the run must see before its deadline. Safe only from
    // this thread (from a watch's isStop()).
    void Interrupt() { m_interrupted = true; }
    // Whether a wait ended for an interrupt since last asked.
    bool TakeInterrupt() { return std::exchange(m_interrupted, false); }

    // Block until the deadline (or for the duration) on the monotonic clock;
    // false, returning at once, when a stop is requested or the connection is
    // lost, before or meanwhile.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    bool WaitFor(std::chrono::steady_clock::duration duration) {
        return WaitUntil(std::chrono::steady_clock::now() + duration);
    }

private:
    int m_connection = -1;
    std::function<bool()> m_stillThere;
    bool m_connectionLost = false;
    struct Watch {
        int descriptor;
        std::function<bool()> isStop;
    };
    std::vector<Watch> m_watches;
    bool m_stopAsked = false;
    bool m_interrupted = false;
};

// Makes this process's StopSignals see a stop request, as a stop signal from
// outside would; safe from any thread (on Windows, Klikomat --stop's requests
// arrive on a thread of their own and call it).
void RaiseStopSignal();

}  // namespace klikomat
