#include "platform/system/stop_requests.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <string>

#include "platform/system/stop_signals.h"

namespace klikomat {

namespace {

// Klikomat --stop reaches the Klikomat processes of the same session through
// named events in the session's own namespace: each process waits on a stop
// event named for it; the asker creates the two answer events named for that
// process and waits for the one the process sets.
constexpr DWORD kAnswerLimitMs = 2000;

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
void SendAnswer(bool stopped) {
    const std::wstring name = EventName(stopped ? L"Stopped" : L"Idle", GetCurrentProcessId());
    if (HANDLE answer = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
        SetEvent(answer);
        CloseHandle(answer);
    }
}

}  // namespace

// The descriptor is the value of the stop event's handle (auto-reset), which
// the window's loop and the player's thread wait on.
StopRequests::StopRequests() {
    m_listener = DescriptorOf(CreateEventW(nullptr, FALSE, FALSE, EventName(L"Stop", GetCurrentProcessId()).c_str()));
    if (m_listener < 0) m_problem = "Klikomat: Klikomat --stop cannot reach this Klikomat: its stop event cannot be made.";
}

StopRequests::~StopRequests() {
    if (m_listener >= 0) CloseHandle(HandleOf(m_listener));
}

// Called once the stop event has been seen set (the wait resets it).
void StopRequests::Answer(const std::function<bool()>& stopRun) {
    if (m_listener < 0) return;
    SendAnswer(stopRun());
}

// Only --stop has an event here.
void StopRequests::Answer(const std::function<RunAnswer(RunVerb)>& act) {
    if (m_listener < 0) return;
    SendAnswer(act(RunVerb::Stop) == RunAnswer::Done);
}

std::vector<RunVerb> StopRequestsAsSignal::TakeVerbs() { return {}; }

StopRequestsAsSignal::StopRequestsAsSignal() {
    if (m_requests.Descriptor() < 0) return;
    m_wake[0] = DescriptorOf(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (m_wake[0] < 0) return;
    m_thread = std::thread([this] {
        const HANDLE handles[] = {HandleOf(m_requests.Descriptor()), HandleOf(m_wake[0])};
        while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) {
            m_requests.Answer([] {
                RaiseStopSignal();
                return true;
            });
        }
    });
}

StopRequestsAsSignal::~StopRequestsAsSignal() {
    if (m_wake[0] < 0) return;
    SetEvent(HandleOf(m_wake[0]));
    if (m_thread.joinable()) m_thread.join();
    CloseHandle(HandleOf(m_wake[0]));
}

StopOutcome SendRunRequest(RunVerb verb) {
    if (verb != RunVerb::Stop) return StopOutcome::CannotPause;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return StopOutcome::NoKlikomat;
    bool found = false;
    bool stopped = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const DWORD id = entry.th32ProcessID;
        HANDLE stop = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(L"Stop", id).c_str());
        if (stop == nullptr) continue;
        found = true;
        const HANDLE answers[] = {CreateEventW(nullptr, TRUE, FALSE, EventName(L"Stopped", id).c_str()),
                                  CreateEventW(nullptr, TRUE, FALSE, EventName(L"Idle", id).c_str())};
        if (answers[0] != nullptr && answers[1] != nullptr) {
            ResetEvent(answers[0]);
            ResetEvent(answers[1]);
            SetEvent(stop);
            if (WaitForMultipleObjects(2, answers, FALSE, kAnswerLimitMs) == WAIT_OBJECT_0) stopped = true;
        }
        for (HANDLE answer : answers) {
            if (answer != nullptr) CloseHandle(answer);
        }
        CloseHandle(stop);
    }
    CloseHandle(snapshot);
    if (stopped) return StopOutcome::Stopped;
    return found ? StopOutcome::NothingRunning : StopOutcome::NoKlikomat;
}

}  // namespace klikomat
