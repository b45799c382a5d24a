#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace klikomat::testing {

// One output of a headless compositor, placed in the layout.
struct HeadlessOutput {
    int x = 0;
    int y = 0;
    int width = 1024;
    int height = 768;
    int scale = 1;
};

// A private headless Wayland compositor in a runtime folder of its own, so
// that tests running at once never share a socket. Stopped when the object
// goes, and with the test process if that dies first.
class WaylandCompositor {
public:
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;
    ~WaylandCompositor() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::system(("rm -rf '" + m_runtime + "'").c_str());
    }

    // The variables a client needs to reach it.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"XDG_RUNTIME_DIR", m_runtime}, {"WAYLAND_DISPLAY", m_display}, {"DISPLAY", ""}};
    }
    // Makes this process a client of it.
    void Join() const {
        for (const auto& [name, value] : Environment()) setenv(name.c_str(), value.c_str(), 1);
        unsetenv("DISPLAY");
    }
    const std::string& runtime() const { return m_runtime; }
    const std::string& display() const { return m_display; }

protected:
    WaylandCompositor() {
        char folder[] = "/tmp/klikomat-wayland-XXXXXX";
        if (mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp");
        m_runtime = folder;
        chmod(folder, 0700);
    }

    // Starts the compositor and waits for its socket to take connections.
    void Launch(std::vector<std::string> arguments, const std::vector<std::pair<std::string, std::string>>& variables,
                const std::string& socket) {
        m_display = socket;
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("DISPLAY");
            for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
            const int log = open((m_runtime + "/compositor.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            dup2(log, 1);
            dup2(log, 2);
            std::vector<char*> argv;
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Ready()) {
            if (std::chrono::steady_clock::now() > deadline || waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                throw std::runtime_error("the compositor did not start: " + Log());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    virtual bool Ready() const { return access((m_runtime + "/" + m_display + ".lock").c_str(), F_OK) == 0; }

    std::string Log() const {
        std::ifstream file(m_runtime + "/compositor.log");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string m_runtime;
    std::string m_display;
    pid_t m_pid = -1;
};

// sway on headless outputs, Xwayland off. sway refuses to run as root, so
// there it runs in a user namespace of its own.
class SwayServer : public WaylandCompositor {
public:
    explicit SwayServer(const std::vector<HeadlessOutput>& outputs = {HeadlessOutput{}}) {
        std::string config = "xwayland disable\ndefault_border none\n";
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const HeadlessOutput& o = outputs[i];
            config += "output HEADLESS-" + std::to_string(i + 1) + " resolution " + std::to_string(o.width) + "x" +
                      std::to_string(o.height) + " position " + std::to_string(o.x) + "," + std::to_string(o.y) +
                      " scale " + std::to_string(o.scale) + "\n";
        }
        const std::string configFile = m_runtime + "/sway.conf";
        std::ofstream(configFile) << config;
        std::vector<std::string> arguments = {"sway", "-c", configFile};
        if (geteuid() == 0) arguments.insert(arguments.begin(), {"unshare", "--user", "--map-user=1000"});
        m_ipc = m_runtime + "/sway-ipc.sock";
        Launch(arguments,
               {{"WLR_BACKENDS", "headless"},
                {"WLR_HEADLESS_OUTPUTS", std::to_string(outputs.size())},
                {"WLR_LIBINPUT_NO_DEVICES", "1"},
                {"WLR_RENDERER", "pixman"},
                {"SWAYSOCK", m_ipc}},
               "wayland-1");
    }

private:
    // The outputs are configured once sway answers on its IPC socket.
    bool Ready() const override {
        return WaylandCompositor::Ready() &&
               std::system(("SWAYSOCK='" + m_ipc + "' swaymsg -t get_outputs >/dev/null 2>&1").c_str()) == 0;
    }

    std::string m_ipc;
};

// weston on a headless output with nothing loaded beyond its desktop shell:
// a compositor without the virtual pointer protocol.
class WestonServer : public WaylandCompositor {
public:
    WestonServer() {
        Launch({"weston", "--backend=headless-backend.so", "--socket=wayland-1", "--no-config", "--idle-time=0"}, {},
               "wayland-1");
    }
};

}  // namespace klikomat::testing
