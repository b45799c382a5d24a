#include "platform/system/stop_requests.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/system/stop_signals.h"

namespace klikomat {

namespace {

// Klikomat --stop and the other verbs reach the Klikomat processes of the
// same session through named objects in the session's own namespace: each
// process waits on a request event named for it and keeps a word of shared
// memory, also named for it, in which the asker puts the verb first; the
// asker creates the answer events named for that process and waits for the
// one the process sets. One asker at a time per process, by a named mutex.
constexpr DWORD kAnswerLimitMs = 2000;

// The answers, by RunAnswer.
const wchar_t* const kAnswerNames[] = {L"Stopped", L"Idle", L"Cannot"};

std::wstring EventName(const wchar_t* what, DWORD processId) {
    return std::wstring(L"Local\\Klikomat.") + what + L"." + std::to_wstring(processId);
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

int DescriptorOf(HANDLE handle) {
    return handle != nullptr ? static_cast<int>(reinterpret_cast<std::intptr_t>(handle)) : -1;
}

// Sets the answer event the asker made for this process, if it is still there.
void SendAnswer(RunAnswer answer) {
    const std::wstring name = EventName(kAnswerNames[static_cast<int>(answer)], GetCurrentProcessId());
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
        SetEvent(event);
        CloseHandle(event);
    }
}

}  // namespace

// The descriptor is the value of the request event's handle (auto-reset),
// which the window's loop and the player's thread wait on.
StopRequests::StopRequests() {
    const DWORD self = GetCurrentProcessId();
    m_listener = DescriptorOf(CreateEventW(nullptr, FALSE, FALSE, EventName(L"Stop", self).c_str()));
    if (m_listener < 0) {
        m_problem = "Klikomat: Klikomat --stop cannot reach this Klikomat: its stop event cannot be made.";
        return;
    }
    // Without the word, a request is a stop, as it always was.
    m_verbMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG),
                                       EventName(L"Verb", self).c_str());
    if (m_verbMapping != nullptr) m_verbSlot = MapViewOfFile(m_verbMapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG));
}

StopRequests::~StopRequests() {
    if (m_verbSlot != nullptr) UnmapViewOfFile(m_verbSlot);
    if (m_verbMapping != nullptr) CloseHandle(m_verbMapping);
    if (m_listener >= 0) CloseHandle(HandleOf(m_listener));
}

void StopRequests::Answer(const std::function<bool()>& stopRun) {
    Answer([&stopRun](RunVerb verb) {
        if (verb != RunVerb::Stop) return RunAnswer::CannotPause;
        return stopRun() ? RunAnswer::Done : RunAnswer::Idle;
    });
}

// Called once the request event has been seen set (the wait resets it).
void StopRequests::Answer(const std::function<RunAnswer(RunVerb)>& act) {
    if (m_listener < 0) return;
    LONG verb = static_cast<LONG>(RunVerb::Stop);
    if (m_verbSlot != nullptr) {
        verb = InterlockedExchange(static_cast<volatile LONG*>(m_verbSlot), static_cast<LONG>(RunVerb::Stop));
    }
    if (verb < 0 || verb > static_cast<LONG>(RunVerb::Resume)) return;  // no word of ours
    SendAnswer(act(static_cast<RunVerb>(verb)));
}

std::vector<RunVerb> StopRequestsAsSignal::TakeVerbs() {
    std::lock_guard lock(m_verbLock);
    return std::exchange(m_passedVerbs, {});
}

StopRequestsAsSignal::StopRequestsAsSignal() {
    if (m_requests.Descriptor() < 0) return;
    m_wake[0] = DescriptorOf(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (m_wake[0] < 0) return;
    m_verbs[0] = DescriptorOf(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    m_thread = std::thread([this] {
        const HANDLE handles[] = {HandleOf(m_requests.Descriptor()), HandleOf(m_wake[0])};
        while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) {
            // The player always has a run: each verb is done as it is passed on.
            m_requests.Answer([this](RunVerb verb) {
                if (verb == RunVerb::Stop) {
                    RaiseStopSignal();
                    return RunAnswer::Done;
                }
                if (m_verbs[0] < 0) return RunAnswer::CannotPause;
                {
                    std::lock_guard lock(m_verbLock);
                    m_passedVerbs.push_back(verb);
                }
                SetEvent(HandleOf(m_verbs[0]));
                return RunAnswer::Done;
            });
        }
    });
}

StopRequestsAsSignal::~StopRequestsAsSignal() {
    if (m_wake[0] < 0) return;
    SetEvent(HandleOf(m_wake[0]));
    if (m_thread.joinable()) m_thread.join();
    CloseHandle(HandleOf(m_wake[0]));
    if (m_verbs[0] >= 0) CloseHandle(HandleOf(m_verbs[0]));
}

namespace {

// Asks one process, whose request event is open; its answer, or nothing when
// none came in time. A process without the verb's word (an older Klikomat)
// takes every request as a stop, so it is asked nothing else.
std::optional<RunAnswer> Ask(HANDLE request, DWORD id, RunVerb verb) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, EventName(L"Verb", id).c_str());
    void* slot = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG)) : nullptr;
    if (slot == nullptr && verb != RunVerb::Stop) {
        if (mapping != nullptr) CloseHandle(mapping);
        return RunAnswer::CannotPause;
    }
    HANDLE turn = CreateMutexW(nullptr, FALSE, EventName(L"Asking", id).c_str());
    const bool inTurn = turn != nullptr && WaitForSingleObject(turn, kAnswerLimitMs) != WAIT_TIMEOUT;
    HANDLE answers[3] = {};
    for (int i = 0; i < 3; ++i) answers[i] = CreateEventW(nullptr, TRUE, FALSE, EventName(kAnswerNames[i], id).c_str());
    std::optional<RunAnswer> answer;
    if (inTurn && answers[0] != nullptr && answers[1] != nullptr && answers[2] != nullptr) {
        for (HANDLE event : answers) ResetEvent(event);
        if (slot != nullptr) InterlockedExchange(static_cast<volatile LONG*>(slot), static_cast<LONG>(verb));
        SetEvent(request);
        const DWORD result = WaitForMultipleObjects(3, answers, FALSE, kAnswerLimitMs);
        if (result < WAIT_OBJECT_0 + 3) answer = static_cast<RunAnswer>(result - WAIT_OBJECT_0);
    }
    for (HANDLE event : answers) {
        if (event != nullptr) CloseHandle(event);
    }
    if (turn != nullptr) {
        if (inTurn) ReleaseMutex(turn);
        CloseHandle(turn);
    }
    if (slot != nullptr) UnmapViewOfFile(slot);
    if (mapping != nullptr) CloseHandle(mapping);
    return answer;
}

}  // namespace

StopOutcome SendRunRequest(RunVerb verb) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return StopOutcome::NoKlikomat;
    bool found = false;
    bool done = false;
    bool cannot = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const DWORD id = entry.th32ProcessID;
        HANDLE request = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(L"Stop", id).c_str());
        if (request == nullptr) continue;
        found = true;
        const std::optional<RunAnswer> answer = Ask(request, id, verb);
        done = done || answer == RunAnswer::Done;
        cannot = cannot || answer == RunAnswer::CannotPause;
        CloseHandle(request);
    }
    CloseHandle(snapshot);
    if (done) return StopOutcome::Stopped;
    if (cannot) return StopOutcome::CannotPause;
    return found ? StopOutcome::NothingRunning : StopOutcome::NoKlikomat;
}

}  // namespace klikomat
