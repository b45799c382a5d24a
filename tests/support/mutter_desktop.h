#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/mutter_pointer.h"
#include "tests/support/temp_dir.h"

namespace klikomat::testing {

// A private GNOME-like desktop: a session bus, PipeWire, headless mutter with
// one virtual monitor and the remote-desktop portal, run by
// tests/support/mutter_desktop.sh with its own XDG_RUNTIME_DIR. Stopped when
// the object goes, and with the test process if that dies first. The test
// answers the portal's question itself with a pointer of mutter's own.
class MutterDesktop {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    MutterDesktop() : m_run(m_dir.File("run")) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        m_pid = fork();
        if (m_pid == 0) {
            // The script stops everything when its input closes, which it also
            // does when this process dies; the signal covers a stuck parent.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(input[0], 0);
            dup2(output[1], 1);
            execl("/bin/bash", "bash", KLIKOMAT_MUTTER_DESKTOP_SCRIPT, m_run.c_str(), size.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        std::string line;
        pollfd entry{output[0], POLLIN, 0};
        char c = 0;
        while (poll(&entry, 1, 30000) == 1 && read(output[0], &c, 1) == 1 && c != '\n') line += c;
        close(output[0]);
        if (m_pid < 0 || line != "ready") {
            Stop();
            throw std::runtime_error("the mutter desktop did not start (are mutter, pipewire, wireplumber and "
                                     "xdg-desktop-portal-gnome installed?)" + Logs());
        }
    }

    ~MutterDesktop() { Stop(); }
    MutterDesktop(const MutterDesktop&) = delete;
    MutterDesktop& operator=(const MutterDesktop&) = delete;

    const std::string& RunDir() const { return m_run; }

    // What a client of this desktop needs in its environment.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"XDG_RUNTIME_DIR", m_run},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_run + "/bus"},
                {"WAYLAND_DISPLAY", "klk-wl"},
                {"XDG_CURRENT_DESKTOP", "GNOME"},
                {"XDG_STATE_HOME", m_dir.File("state")},
                {"DISPLAY", ""}};
    }

    // The test's own pointer (see MutterPointer), made on first use and kept
    // until the desktop stops: mutter drops the next press of every other
    // pointer when a virtual one goes away.
    MutterPointer& Pointer() {
        if (!m_pointer) m_pointer = std::make_unique<MutterPointer>("unix:path=" + m_run + "/bus");
        return *m_pointer;
    }
    void GiveConsent() { Pointer().GiveConsent(); }
    void RefuseConsent() { Pointer().RefuseConsent(); }
    void ShareScreenOnly() { Pointer().ShareScreenOnly(); }
    void MovePointer(int x, int y) { Pointer().MovePointer(x, y); }

    // The processes of this desktop still alive (those whose environment
    // names its runtime directory), by pid.
    std::vector<pid_t> Survivors() const { return ProcessesWithRuntimeDir(m_run); }

    static std::vector<pid_t> ProcessesWithRuntimeDir(const std::string& run) {
        std::vector<pid_t> found;
        const std::string variable = "XDG_RUNTIME_DIR=" + run;
        DIR* proc = opendir("/proc");
        if (proc == nullptr) return found;
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) continue;
            std::ifstream in(std::string("/proc/") + entry->d_name + "/environ", std::ios::binary);
            const std::string environ{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::size_t start = 0;
            while (start < environ.size()) {
                const std::size_t end = environ.find('\0', start);
                if (environ.compare(start, (end == std::string::npos ? environ.size() : end) - start, variable) == 0) {
                    found.push_back(pid);
                    break;
                }
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        closedir(proc);
        return found;
    }

    // Stops the desktop and waits for its script; idempotent.
    void Stop() {
        m_pointer.reset();
        if (m_input >= 0) {
            close(m_input);
            m_input = -1;
        }
        if (m_pid <= 0) return;
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    // The daemons' logs, for a failure's message.
    std::string Logs() const {
        std::string text;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_run, ignored)) {
            if (entry.path().extension() != ".log") continue;
            text += "\n--- " + entry.path().filename().string() + "\n" + ReadBytes(entry.path().string());
        }
        return text;
    }

    TempDir m_dir;
    std::string m_run;
    pid_t m_pid = -1;
    int m_input = -1;
    std::unique_ptr<MutterPointer> m_pointer;
};

}  // namespace klikomat::testing
