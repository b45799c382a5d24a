#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_backend.h"
#include "platform/keys/stop_key.h"

namespace klikomat {

// The window's status box when the desktop has no stop key: one line, beside
// the Stop button.
inline constexpr char kNoStopKeyHereBriefly[] = "No stop key; Klikomat --stop";

// What a key held during runs is for: ending the run, starting and pausing
// it at each press (Toggle), playing it only while held (Hold).
enum class RunKey { Stop, Toggle, Hold };

// The player's keys beyond the stop key, each optional (empty: none).
struct RunKeyNames {
    std::string toggle;  // --toggle-key
    std::string hold;    // --hold-key
};

// A key a run cannot have, in the user's words; only where there is
// something to say.
struct RunKeyProblem {
    enum class Kind {
        Refused,       // the desktop has the key, but not for this run (taken, not bound)
        NotAvailable,  // the desktop has no such key at all (no grab, no shortcuts service)
    };
    RunKey key;
    Kind kind = Kind::Refused;
    std::string message;  // "Stop key F8 is taken by another program"
    std::string brief;    // for the window's status box: "Stop key F8 is taken"
};

// What the keys have to tell since they were last asked.
struct RunKeyNews {
    struct Change {
        RunKey key;
        bool down;  // a press; false: a release
    };
    std::vector<RunKey> fired;  // pressed while held
    std::vector<Change> changes;  // the presses and releases, in order
    std::vector<RunKeyProblem> problems;

    bool Fired(RunKey key) const;
};

// The keys a run holds from every other program while it is active, for the
// window and the player alike: opened at the first run (a display connection
// or a portal session of their own), grabbed at each run's start, let go at
// its end. A key a run cannot have is told once and tried again only at the
// next run; a refusal the desktop sends later arrives with the keys' input.
// A key the desktop does not have (no opener in the backend's row, or no
// shortcuts service) is told at each run's start, with what stops it instead.
class RunKeys {
public:
    // The window holds them only where the backend wants it to (HasStopKey);
    // the player wherever the backend has them.
    enum class Holder { Window, Player };

    RunKeys(DesktopBackend backend, Holder holder, std::string stopKeyName, RunKeyNames more = {});
    ~RunKeys();
    RunKeys(const RunKeys&) = delete;
    RunKeys& operator=(const RunKeys&) = delete;

    // At a run's start, and harmless while it goes on: grabs each key that is
    // neither held nor refused in this run. Tells the refusals, and what
    // arrived with the grabs' answers.
    RunKeyNews BeginRun();
    // At a run's end, and harmless between runs: lets go of every key but
    // the window's start/stop and hold keys.
    void EndRun();
    // The window's start/stop and hold keys are held for the window's life,
    // from here (they start a run as well); told as BeginRun tells.
    RunKeyNews HoldLifelongKeys();

    // An empty stop key name: the run has no stop key, and nothing is said of it.
    // One per key opened so far (see StopKey::Descriptor), for the owner to
    // watch from its own loop; it then calls TakeNews().
    std::vector<int> Descriptors() const;
    // Reads everything that has arrived, never blocking. Between runs it is
    // read and dropped.
    RunKeyNews TakeNews();

    // The key whose toolkit key code this is (StopKey::IsKeySymbol), for an
    // open menu of ours, which gets the key instead of the grab.
    std::optional<RunKey> KeyOfSymbol(unsigned long symbol) const;

private:
    struct ArmedKey {
        RunKey role;
        std::unique_ptr<StopKey> key;
        bool refused = false;  // in this run
        bool lifelong = false;  // held between runs too
    };

    void Open();
    void Refuse(ArmedKey& armed, StopKey::GrabResult result, RunKeyNews& news);
    RunKeyProblem NotAvailable(RunKey role, const std::string& name) const;
    void Read(ArmedKey& armed, RunKeyNews& news);
    void Grab(ArmedKey& armed, RunKeyNews& news);

    DesktopBackend m_backend;
    Holder m_holder;
    std::string m_stopKeyName;
    RunKeyNames m_more;
    bool m_opened = false;
    bool m_running = false;
    std::vector<ArmedKey> m_keys;
    std::vector<std::pair<RunKey, std::string>> m_absent;  // keys this desktop does not have, by name
    bool m_absenceTold = false;    // in this run
};

}  // namespace klikomat
