#pragma once

// The one launcher of the tests' desktops. A desktop is described by its
// command, environment, the conditions that say it is ready and how it is
// asked to stop (xvfb_server.h, window_manager.h, wayland_compositor.h,
// private_desktop.h hold the descriptions); starting it, waiting for it,
// failing with its name and its logs, and tearing it down are done here
// alone. tests/support/test_desktop_main.cpp puts the same launcher in front
// of a command, for the tests written as scripts.
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"

namespace klikomat::testing {

class TestDesktop;

// Something that holds once the desktop is ready; what says it in a failure
// ("wayland-1 takes connections").
struct ReadyCondition {
    std::string what;
    std::function<bool(const TestDesktop&)> holds;
};

enum class DesktopStop {
    Signal,        // SIGTERM to its process group
    ClosingInput,  // its standard input closed (a script that stops its own daemons)
};

struct DesktopDescription {
    // For messages: "Xvfb", "sway", "the GNOME desktop".
    std::string name;
    std::vector<std::string> command;
    ChildProcess::Environment environment;
    // Variables it does not get at all.
    std::vector<std::string> removed;
    // What must be installed for it, named when it does not start ("the xvfb package").
    std::string packages;
    // Every one holds, in order, before the desktop counts as started.
    std::vector<ReadyCondition> ready;
    // Its standard output: the log, or collected (Output()) when a condition reads it.
    ChildStream output = ChildStream::Log;
    DesktopStop stop = DesktopStop::Signal;
    std::chrono::seconds startLimit{30};
    std::chrono::seconds stopLimit{30};
};

// A desktop started from its description in a private folder of its own
// (0700, fit for XDG_RUNTIME_DIR), where its standard error goes
// (NAME.log). Stopped, its process group killed and the folder removed when
// the object goes; it gets SIGTERM with the test process if that dies first.
class TestDesktop {
public:
    // kind names the folder: /tmp/klikomat-KIND-XXXXXX.
    explicit TestDesktop(const std::string& kind) {
        std::string folder = "/tmp/klikomat-" + kind + "-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot make a folder for " + kind);
        chmod(folder.c_str(), 0700);
        m_dir = folder;
    }
    ~TestDesktop() {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // The desktop's folder, and a path in it.
    const std::string& Dir() const { return m_dir; }
    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    // Starts the desktop and returns once every condition holds; throws,
    // with the desktop's name and logs, when one has not by the limit or
    // the desktop ended first. Once only.
    void Start(DesktopDescription description) {
        if (m_process) throw std::logic_error(description.name + " is started twice");
        m_description = std::move(description);
        const DesktopDescription& d = m_description;
        ChildOptions launch;
        launch.input = d.stop == DesktopStop::ClosingInput ? ChildStream::Pipe : ChildStream::Null;
        launch.output = d.output;
        launch.error = ChildStream::Log;
        launch.log = File(LogName());
        launch.removed = d.removed;
        launch.dieWithParent = true;
        launch.ownGroup = true;
        try {
            m_process.emplace(d.command, d.environment, launch);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(e.what()) + Needs());
        }
        const auto deadline = std::chrono::steady_clock::now() + d.startLimit;
        for (const ReadyCondition& condition : d.ready) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (m_process->WaitUntil([&] { return condition.holds(*this); }, std::max(left, kLastLook))) continue;
            const std::optional<int> status = m_process->WaitForExit(std::chrono::milliseconds(0));
            const std::string failure =
                status ? d.name + " ended (status " + std::to_string(*status) + ") before " + condition.what
                       : d.name + " did not start: after " + std::to_string(d.startLimit.count()) +
                             " s, still waiting until " + condition.what;
            Stop();
            throw std::runtime_error(failure + Needs() + Logs());
        }
        // What the conditions hold (a display connection) goes now.
        m_description.ready.clear();
    }

    // What the desktop has written on its standard output so far (when
    // collected), and the first line of it (Xvfb's display number, a
    // script's "ready"); nothing before the line is complete.
    const std::string& Output() const { return m_process->out; }
    std::optional<std::string> FirstLine() const {
        const std::size_t end = Output().find('\n');
        if (end == std::string::npos) return std::nullopt;
        return Output().substr(0, end);
    }

    // Every .log file in the desktop's folder (its own standard error, the
    // logs of what it started), each under its name.
    std::string Logs() const {
        std::string text;
        std::error_code ignored;
        for (auto entry = std::filesystem::recursive_directory_iterator(m_dir, ignored);
             entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
            if (entry->path().extension() != ".log" || !entry->is_regular_file(ignored)) continue;
            std::ifstream file(entry->path());
            text += "\n--- " + entry->path().lexically_relative(m_dir).string() + "\n" +
                    std::string(std::istreambuf_iterator<char>(file), {});
        }
        return text;
    }

    // Asks the desktop to stop as its description says, waits for it, then
    // kills what is left of its process group; idempotent.
    void Stop() {
        if (!m_process || m_stopped) return;
        m_stopped = true;
        if (m_description.stop == DesktopStop::ClosingInput) {
            m_process->CloseInput();
        } else {
            m_process->SignalGroup(SIGTERM);
        }
        if (!m_process->WaitForExit(m_description.stopLimit)) m_process->SignalGroup(SIGKILL);
        m_process->Kill();
        m_process->SignalGroup(SIGKILL);
    }

private:
    // A condition still gets a look when an earlier one took the whole time.
    static constexpr std::chrono::milliseconds kLastLook{1};

    std::string LogName() const {
        std::string name;
        for (char c : m_description.name) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(c));
            else if (!name.empty() && name.back() != '-') name += '-';
        }
        return (name.empty() ? "desktop" : name) + ".log";
    }
    std::string Needs() const {
        return m_description.packages.empty() ? "" : " (is " + m_description.packages + " installed?)";
    }

    std::string m_dir;
    DesktopDescription m_description;
    std::optional<ChildProcess> m_process;
    bool m_stopped = false;
};

// The desktop has written a complete first line on its standard output
// (collected: DesktopDescription::output).
inline ReadyCondition FirstLinePrinted(const std::string& what) {
    return {what, [](const TestDesktop& desktop) { return desktop.FirstLine().has_value(); }};
}

// A Unix socket takes connections. A Wayland compositor's lock file comes
// before its socket listens, and a client connecting in between is refused:
// only a connection says it is ready.
inline ReadyCondition SocketAccepts(const std::string& path) {
    return {path + " takes connections", [path](const TestDesktop&) {
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                if (path.size() >= sizeof address.sun_path) return false;
                path.copy(address.sun_path, path.size());
                const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (probe < 0) return false;
                const bool accepted = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
                close(probe);
                return accepted;
            }};
}

// A command run with the given environment succeeds ("swaymsg -t get_outputs").
inline ReadyCondition CommandSucceeds(const std::string& what, std::vector<std::string> command,
                                      ChildProcess::Environment environment) {
    return {what, [command = std::move(command), environment = std::move(environment)](const TestDesktop&) {
                ChildOptions quiet;
                quiet.input = ChildStream::Null;
                quiet.output = ChildStream::Null;
                quiet.error = ChildStream::Null;
                try {
                    ChildProcess probe(command, environment, quiet);
                    const std::optional<int> status = probe.WaitForExit(std::chrono::seconds(10));
                    return status == 0;
                } catch (const std::exception&) {
                    return false;
                }
            }};
}

}  // namespace klikomat::testing
