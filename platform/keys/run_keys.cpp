/*
 * Opens, grabs and reads the keys of a run. Open makes the key objects once and notes in m_absent
 * the names that got none; BeginRun and HoldLifelongKeys then grab through Grab, and Read turns
 * what has arrived into news, both right after a grab and from TakeNews. m_running decides whether
 * input of a key that is not lifelong counts or is dropped. EndRun releases those keys and clears
 * their refusals, so that the next BeginRun tries them afresh.
 */
#include "platform/keys/run_keys.h"

#include <algorithm>
#include <utility>

namespace klikomat {

bool RunKeyNews::Fired(RunKey key) const {
    return std::ranges::find(fired, key) != fired.end();
}

RunKeys::RunKeys(DesktopBackend backend, Holder holder, std::string stopKeyName, RunKeyNames more)
    : m_backend(backend), m_holder(holder), m_stopKeyName(std::move(stopKeyName)), m_more(std::move(more)) {}

RunKeys::~RunKeys() = default;

// Opened by the first run, not with the window. Not on every backend for the
// window (see HasStopKey): elsewhere (wlroots) no display connection is
// opened for it, which could start Xwayland for nothing.
void RunKeys::Open() {
    if (m_opened) return;
    // Set before anything is opened: a key that could not be opened now is not tried again by
    // later runs, only told again.
    m_opened = true;
    std::unique_ptr<StopKey> stopKey;
    const bool wanted = !m_stopKeyName.empty() && (m_holder == Holder::Player || HasStopKey(m_backend));
    if (wanted) stopKey = OpenStopKey(m_backend, m_stopKeyName);
    if (stopKey) {
        m_keys.push_back({RunKey::Stop, std::move(stopKey)});
    } else if (!m_stopKeyName.empty()) {
        m_absent.emplace_back(RunKey::Stop, m_stopKeyName);
    }
    const std::pair<RunKey, const std::string*> more[] = {{RunKey::Toggle, &m_more.toggle},
                                                         {RunKey::Hold, &m_more.hold}};
    for (const auto& [role, name] : more) {
        if (name->empty()) continue;
        // Only the hold key asks for releases, since letting go of it has a meaning of its own.
        std::unique_ptr<StopKey> key = OpenRunKey(m_backend, *name, role == RunKey::Hold);
        if (!key) {
            m_absent.emplace_back(role, *name);
            continue;
        }
        key->SetWhat(role == RunKey::Toggle ? "Start/stop key" : "Hold key");
        // The window's start/stop and hold keys start a run as well.
        m_keys.push_back({role, std::move(key), false, m_holder == Holder::Window});
    }
}

RunKeyNews RunKeys::BeginRun() {
    // Set before the grabs below, because Read drops the news of a key that is not lifelong while
    // no run is on.
    m_running = true;
    Open();
    RunKeyNews news;
    // The exchange tells the absent keys once in a run, however often BeginRun is called; EndRun
    // resets it.
    if (!std::exchange(m_absenceTold, true)) {
        for (const auto& [role, name] : m_absent) news.problems.push_back(NotAvailable(role, name));
    }
    for (ArmedKey& armed : m_keys) Grab(armed, news);
    return news;
}

RunKeyNews RunKeys::HoldLifelongKeys() {
    Open();
    RunKeyNews news;
    for (ArmedKey& armed : m_keys) {
        // m_running is left as it is: Read lets the news of lifelong keys through between runs
        // too.
        if (armed.lifelong) Grab(armed, news);
    }
    return news;
}

void RunKeys::Grab(ArmedKey& armed, RunKeyNews& news) {
    // The refused mark keeps repeated calls in one run from asking again and telling the same
    // problem twice.
    if (armed.key->Held() || armed.refused) return;
    const StopKey::GrabResult result = armed.key->Grab();
    if (result == StopKey::GrabResult::Grabbed) {
        Read(armed, news);  // a press read with the grab's answer
    } else {
        Refuse(armed, result, news);
    }
}

void RunKeys::EndRun() {
    m_running = false;
    // Lets the next run tell the absent keys once more.
    m_absenceTold = false;
    for (ArmedKey& armed : m_keys) {
        // A lifelong key stays grabbed, so that its press can start the next run.
        if (armed.lifelong) continue;
        armed.key->Release();
        armed.refused = false;
    }
}

std::vector<int> RunKeys::Descriptors() const {
    std::vector<int> descriptors;
    for (const ArmedKey& armed : m_keys) descriptors.push_back(armed.key->Descriptor());
    return descriptors;
}

RunKeyNews RunKeys::TakeNews() {
    RunKeyNews news;
    for (ArmedKey& armed : m_keys) Read(armed, news);
    return news;
}

std::optional<RunKey> RunKeys::KeyOfSymbol(unsigned long symbol) const {
    // If two roles share a key, the first one opened wins: Stop, then Toggle, then Hold. Whether
    // the key is held at the moment is not asked.
    for (const ArmedKey& armed : m_keys) {
        if (armed.key->IsKeySymbol(symbol)) return armed.role;
    }
    return std::nullopt;
}

// A key a run cannot have is tried no more until the next run.
void RunKeys::Refuse(ArmedKey& armed, StopKey::GrabResult result, RunKeyNews& news) {
    armed.refused = true;
    if (result == StopKey::GrabResult::Absent) {
        news.problems.push_back(NotAvailable(armed.role, armed.key->Name()));
        return;
    }
    RunKeyProblem problem{armed.role, RunKeyProblem::Kind::Refused, armed.key->DescribeFailure(result),
                          armed.key->DescribeFailureBriefly(result)};
    // A refusal without any wording is still marked on the key, but adds no problem to the news.
    if (!problem.message.empty() || !problem.brief.empty()) news.problems.push_back(std::move(problem));
}

// What stops a run instead: the window's Stop, or the player's Ctrl-C, and
// Klikomat --stop from anywhere.
RunKeyProblem RunKeys::NotAvailable(RunKey role, const std::string& name) const {
    // For Toggle and "F6" the message starts "Start/stop key F6 is not available on this desktop".
    // The brief text stays empty except for the window's stop key.
    if (role != RunKey::Stop) {
        const bool toggle = role == RunKey::Toggle;
        return {role, RunKeyProblem::Kind::NotAvailable,
                (toggle ? "Start/stop key " : "Hold key ") + name +
                    " is not available on this desktop; bind " +
                    (toggle ? "Klikomat --toggle to a key of the desktop instead"
                            : "Klikomat --resume to a key's press and Klikomat --pause to its release instead"),
                ""};
    }
    const std::string key = "Stop key " + name + " is not available on this desktop";
    if (m_holder == Holder::Player) {
        return {role, RunKeyProblem::Kind::NotAvailable,
                key + "; stop the run with Klikomat --stop, bound to a key of the desktop, or with Ctrl-C", ""};
    }
    return {role, RunKeyProblem::Kind::NotAvailable,
            key + "; stop the run with Stop, or with Klikomat --stop bound to a key of the desktop",
            kNoStopKeyHereBriefly};
}

void RunKeys::Read(ArmedKey& armed, RunKeyNews& news) {
    // Only the start/stop and hold keys tell releases: the stop key keeps
    // to presses, as every backend tells them.
    const std::vector<bool> changes =
        armed.role == RunKey::Stop ? std::vector<bool>(armed.key->TakePress() ? 1 : 0, true) : armed.key->TakeChanges();
    // Asked after the presses were read, because it is that reading which stores a late refusal.
    const std::optional<StopKey::GrabResult> failure = armed.key->TakeLateFailure();
    // Comes after both reads, so that whatever arrived between runs is used up and cannot show up
    // as news of the next run.
    if (!m_running && !armed.lifelong) return;
    if (failure) Refuse(armed, *failure, news);
    for (bool down : changes) {
        // A press and release of the hold key read together give one entry in fired and two in
        // changes. The stop key gives at most one press per read, however many came.
        if (down) news.fired.push_back(armed.role);
        news.changes.push_back({armed.role, down});
    }
}

}  // namespace klikomat
