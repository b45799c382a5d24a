#pragma once

#include <dirent.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_desktop.h"

namespace klikomat::testing {

// A private desktop for tests (a TestDesktop), run by one of the scripts
// beside this file (mutter_desktop.sh, kde_desktop.sh, gnome_shell_desktop.sh),
// which describe its processes, with its own XDG_RUNTIME_DIR: a session bus,
// PipeWire, a headless compositor and the desktop portal. Stopped when the
// object goes, and with the test process if that dies first.
class PrivateDesktop {
public:
    // script: the desktop's script; name: its XDG_CURRENT_DESKTOP; what:
    // what the script needs installed, for the message when it fails;
    // otherPortals: portal backends of other desktops that its portal sees
    // installed as well ("kde"), none running.
    PrivateDesktop(const std::string& script, std::string name, int width, int height, const std::string& what,
                   const std::vector<std::string>& otherPortals = {})
        : m_name(std::move(name)), m_desktop("desktop"), m_run(m_desktop.File("run")) {
        std::string others;
        for (const std::string& portal : otherPortals) others += (others.empty() ? "" : " ") + portal;
        DesktopDescription desktop;
        desktop.name = "the " + m_name + " desktop";
        desktop.command = {"/bin/bash", script, m_run, std::to_string(width) + "x" + std::to_string(height)};
        desktop.environment = {{"KLIKOMAT_OTHER_PORTALS", others}};
        desktop.packages = what;
        // The script says "ready" once its daemons are, and stops them all
        // when its input closes, which it also does when this process dies.
        desktop.output = ChildStream::Pipe;
        desktop.ready = {FirstLinePrinted("it says it is ready")};
        desktop.stop = DesktopStop::ClosingInput;
        desktop.startLimit = std::chrono::seconds(60);
        desktop.stopLimit = std::chrono::seconds(10);
        m_desktop.Start(std::move(desktop));
        if (*m_desktop.FirstLine() != "ready") {
            const std::string logs = m_desktop.Logs();
            m_desktop.Stop();
            throw std::runtime_error("the " + m_name + " desktop did not start: it said " + *m_desktop.FirstLine() +
                                     " (are " + what + " installed?)" + logs);
        }
    }

    virtual ~PrivateDesktop() { Stop(); }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    const std::string& RunDir() const { return m_run; }
    std::string BusAddress() const { return "unix:path=" + m_run + "/bus"; }

    // What a client of this desktop needs in its environment; the script
    // may add to it (an X display of the desktop's) in RUN_DIR/environment.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        std::vector<std::pair<std::string, std::string>> environment = {
            {"XDG_RUNTIME_DIR", m_run},
            {"DBUS_SESSION_BUS_ADDRESS", BusAddress()},
            {"WAYLAND_DISPLAY", "klk-wl"},
            {"XDG_CURRENT_DESKTOP", m_name},
            {"XDG_STATE_HOME", m_desktop.File("state")},
            {"DISPLAY", ""}};
        std::ifstream added(m_run + "/environment");
        for (std::string line; std::getline(added, line);) {
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string name = line.substr(0, equals);
            std::erase_if(environment, [&](const auto& variable) { return variable.first == name; });
            environment.emplace_back(name, line.substr(equals + 1));
        }
        return environment;
    }

    // What one of the desktop's daemons has written so far ("portal-kde").
    std::string Log(const std::string& daemon) const { return ReadBytes(m_run + "/" + daemon + ".log"); }

    // Kills the desktop's processes of that name ("mutter") outright, as a
    // crash would end them; how many there were.
    int Kill(const std::string& name) const {
        int killed = 0;
        for (pid_t pid : Survivors()) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string found;
            if (std::getline(comm, found) && found == name && ::kill(pid, SIGKILL) == 0) ++killed;
        }
        return killed;
    }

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
    virtual void Stop() { m_desktop.Stop(); }

private:
    std::string m_name;
    TestDesktop m_desktop;
    std::string m_run;
};

}  // namespace klikomat::testing
