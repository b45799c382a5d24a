#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace klikomat::testing {

inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

inline std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

// A Windows program started with pipes on its standard output and error,
// which are collected while waiting. Killed if still running when it goes.
class Win32Process {
public:
    // Each argument (UTF-8) quoted, as the system's own parser splits them again.
    explicit Win32Process(const std::vector<std::string>& arguments) : Win32Process(Quoted(arguments)) {}

    // A command line as it stands, for programs that parse theirs in their own
    // way (an installer's /D= takes the rest of the line, spaces and all).
    explicit Win32Process(std::wstring commandLine) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE outWrite = nullptr;
        HANDLE errWrite = nullptr;
        if (!CreatePipe(&m_out, &outWrite, &inherit, 0) || !CreatePipe(&m_err, &errWrite, &inherit, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        SetHandleInformation(m_out, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_err, HANDLE_FLAG_INHERIT, 0);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = outWrite;
        startup.hStdError = errWrite;
        PROCESS_INFORMATION info{};
        const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                            &startup, &info);
        CloseHandle(outWrite);
        CloseHandle(errWrite);
        if (!started) throw std::runtime_error("cannot start " + Utf8(commandLine));
        CloseHandle(info.hThread);
        m_process = info.hProcess;
        m_processId = info.dwProcessId;
    }

    ~Win32Process() {
        if (Running()) {
            TerminateProcess(m_process, 255);
            WaitForSingleObject(m_process, 5000);
        }
        CloseHandle(m_process);
        CloseHandle(m_out);
        CloseHandle(m_err);
    }

    Win32Process(const Win32Process&) = delete;
    Win32Process& operator=(const Win32Process&) = delete;

    static std::wstring Quoted(const std::vector<std::string>& arguments) {
        std::wstring commandLine;
        for (const std::string& argument : arguments) {
            if (!commandLine.empty()) commandLine += L' ';
            commandLine += L'"' + Wide(argument) + L'"';
        }
        return commandLine;
    }

    bool Running() const { return WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }
    DWORD Id() const { return m_processId; }

    // The exit code, or -1 when the program is still running after the timeout.
    int Wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            Drain();
            if (!Running()) break;
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Drain();
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return static_cast<int>(code);
    }

    const std::string& Out() const { return m_outText; }
    const std::string& Err() const { return m_errText; }

private:
    // Reads what the pipes hold without blocking, so a talkative program
    // never stalls on a full pipe.
    void Drain() {
        DrainPipe(m_out, m_outText);
        DrainPipe(m_err, m_errText);
    }

    static void DrainPipe(HANDLE pipe, std::string& text) {
        for (;;) {
            DWORD available = 0;
            if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
            char buffer[4096];
            DWORD read = 0;
            if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) || read == 0) return;
            text.append(buffer, read);
        }
    }

    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    HANDLE m_out = nullptr;
    HANDLE m_err = nullptr;
    std::string m_outText;
    std::string m_errText;
};

// A file beside this test's executable, where the build puts Klikomat.exe and
// the test programs.
inline std::string BesideThisExecutable(const std::string& name) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length);
    return directory.substr(0, directory.find_last_of("\\/") + 1) + name;
}

}  // namespace klikomat::testing
