#pragma once

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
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
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        // The script stops everything when its input closes, which it also
        // does when this process dies; the signal covers a stuck parent.
        ChildOptions launch;
        launch.input = ChildStream::Pipe;
        launch.error = ChildStream::Inherit;
        launch.dieWithParent = true;
        m_script.emplace(std::vector<std::string>{"/bin/bash", KLIKOMAT_MUTTER_DESKTOP_SCRIPT, m_run, size},
                         ChildProcess::Environment{}, launch);
        const bool answered = m_script->WaitForOutput("\n", std::chrono::seconds(60));
        if (!answered || m_script->out.substr(0, m_script->out.find('\n')) != "ready") {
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
        if (!m_script) return;
        m_script->CloseInput();
        if (!m_script->WaitForExit(std::chrono::seconds(10))) m_script->Kill();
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
    std::optional<ChildProcess> m_script;
    std::unique_ptr<MutterPointer> m_pointer;
};

}  // namespace klikomat::testing
