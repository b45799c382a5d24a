#pragma once

#include <functional>
#include <string>
#include <thread>

namespace klikomat {

// `Klikomat --stop` reaches the Klikomat processes of the same user and
// session through a socket each of them keeps under XDG_RUNTIME_DIR (or a
// private folder in /tmp without it), named for the session's display (an X
// display by host and number alone, however DISPLAY spells it) and the
// process. Plain sockets: a desktop's key binding can run it anywhere.
// On Windows, through named events of the session (a descriptor there is the
// value of an event's handle).
class StopRequests {
public:
    // Starts listening; without a usable folder, or with a socket path too long,
    // it listens to nothing and says why in Problem.
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // Readable when a request waits; -1 when not listening.
    int Descriptor() const { return m_listener; }
    // Why it does not listen, as a sentence for the error stream; empty when it does.
    const std::string& Problem() const { return m_problem; }
    // Answers the waiting requests without blocking: stopRun stops the run in
    // progress and says whether there was one.
    void Answer(const std::function<bool()>& stopRun);

private:
    int m_listener = -1;
    std::string m_path;
    std::string m_problem;
};

// For a process without an event loop: a thread of its own answers each
// request by sending this process SIGTERM, which StopSignals takes as any
// other stop. Create it after StopSignals, so that its thread inherits the
// blocked stop signals and leaves them to the waits.
class StopRequestsAsSignal {
public:
    StopRequestsAsSignal();
    ~StopRequestsAsSignal();
    StopRequestsAsSignal(const StopRequestsAsSignal&) = delete;
    StopRequestsAsSignal& operator=(const StopRequestsAsSignal&) = delete;

    // As StopRequests::Problem.
    const std::string& Problem() const { return m_requests.Problem(); }

private:
    StopRequests m_requests;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

enum class StopOutcome { Stopped, NothingRunning, NoKlikomat };

// Asks every Klikomat of this user and session to stop its run.
StopOutcome SendStopRequest();

}  // namespace klikomat
