#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace klikomat {

// What a request from a terminal asks of the run: Klikomat --stop, --toggle,
// --pause, --resume.
enum class RunVerb { Stop, Toggle, Pause, Resume };

// How a Klikomat answers one: it did, it had no run, or it cannot pause a run
// (only --stop reaches it).
enum class RunAnswer { Done, Idle, CannotPause };

// `Klikomat --stop` reaches the Klikomat processes of the same user and
// session through a socket each of them keeps under XDG_RUNTIME_DIR (or a
// private folder in /tmp without it), named for the session's display (an X
// display by host and number alone, however DISPLAY spells it) and the
// process. Plain sockets: a desktop's key binding can run it anywhere.
// On Windows, through named events of the session and a word of shared
// memory that carries the verb (a descriptor there is the value of an
// event's handle).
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
    // progress and says whether there was one. The other verbs are answered
    // CannotPause.
    void Answer(const std::function<bool()>& stopRun);
    // The same for a run that also pauses: act does what the verb asks.
    void Answer(const std::function<RunAnswer(RunVerb)>& act);

private:
    int m_listener = -1;
    std::string m_path;
    std::string m_problem;
#ifdef _WIN32
    void* m_verbMapping = nullptr;  // the shared word an asker puts its verb in
    void* m_verbSlot = nullptr;
#endif
};

// For a process without an event loop: a thread of its own answers each
// stop by sending this process SIGTERM, which StopSignals takes as any
// other stop, and passes the other verbs on to the process's waits through
// VerbDescriptor. Create it after StopSignals, so that its thread inherits the
// blocked stop signals and leaves them to the waits.
class StopRequestsAsSignal {
public:
    StopRequestsAsSignal();
    ~StopRequestsAsSignal();
    StopRequestsAsSignal(const StopRequestsAsSignal&) = delete;
    StopRequestsAsSignal& operator=(const StopRequestsAsSignal&) = delete;

    // As StopRequests::Problem.
    const std::string& Problem() const { return m_requests.Problem(); }

    // Readable when a verb other than stop has come; -1 where none can come
    // (when not listening). TakeVerbs() reads them, never blocking.
    int VerbDescriptor() const { return m_verbs[0]; }
    std::vector<RunVerb> TakeVerbs();

private:
    StopRequests m_requests;
    int m_wake[2] = {-1, -1};
    int m_verbs[2] = {-1, -1};  // a pipe; on Windows m_verbs[0] is an event
#ifdef _WIN32
    std::mutex m_verbLock;  // the verbs passed on, in order
    std::vector<RunVerb> m_passedVerbs;
#endif
    std::thread m_thread;
};

enum class StopOutcome { Stopped, NothingRunning, NoKlikomat, CannotPause };

// Asks every Klikomat of this user and session to stop its run, or to do
// another verb: Stopped when one of them did.
StopOutcome SendRunRequest(RunVerb verb);
inline StopOutcome SendStopRequest() { return SendRunRequest(RunVerb::Stop); }

}  // namespace klikomat
