#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/rgb_image.h"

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
    virtual ~WaylandCompositor() {
        if (m_process) m_process->Stop(SIGTERM);
        std::error_code ignored;
        std::filesystem::remove_all(m_runtime, ignored);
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
    void Launch(const std::vector<std::string>& arguments, ChildProcess::Environment variables,
                const std::string& socket) {
        m_display = socket;
        variables.insert(variables.begin(), {"XDG_RUNTIME_DIR", m_runtime});
        ChildOptions launch;
        launch.input = ChildStream::Null;
        launch.output = ChildStream::Log;
        launch.error = ChildStream::Log;
        launch.log = m_runtime + "/compositor.log";
        launch.removed = {"WAYLAND_DISPLAY", "DISPLAY"};
        launch.dieWithParent = true;
        m_process.emplace(arguments, variables, launch);
        if (!m_process->WaitUntil([this] { return Ready(); }, std::chrono::seconds(30))) {
            const std::string log = Log();
            m_process->Stop(SIGTERM);
            throw std::runtime_error("the compositor did not start: " + log);
        }
    }

    // The lock file comes before the socket listens: a client connecting
    // in between is refused, so the socket itself must take a connection.
    virtual bool Ready() const {
        if (access((m_runtime + "/" + m_display + ".lock").c_str(), F_OK) != 0) return false;
        const std::string path = m_runtime + "/" + m_display;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        path.copy(address.sun_path, path.size());
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) return false;
        const bool accepted = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        return accepted;
    }

    std::string Log() const {
        std::ifstream file(m_runtime + "/compositor.log");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string m_runtime;
    std::string m_display;
    std::optional<ChildProcess> m_process;
};

// sway on headless outputs, Xwayland off. sway refuses to run as root, so
// there it runs in a user namespace of its own.
class SwayServer final : public WaylandCompositor {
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

    // Runs a sway command ("output HEADLESS-2 scale 1", "create_output")
    // through its IPC socket; whether sway took it.
    bool Command(const std::string& command) const {
        return std::system(("SWAYSOCK='" + m_ipc + "' swaymsg '" + command + "' >/dev/null 2>&1").c_str()) == 0;
    }

    // The rectangle sway gives the window of that title: x, y, width and
    // height in the layout; nothing while it has none.
    std::optional<std::array<int, 4>> WindowRect(const std::string& title) const {
        FILE* tree = popen(("SWAYSOCK='" + m_ipc + "' swaymsg -t get_tree --raw 2>/dev/null").c_str(), "r");
        if (tree == nullptr) return std::nullopt;
        std::string json;
        char chunk[4096];
        while (std::size_t read = std::fread(chunk, 1, sizeof chunk, tree)) json.append(chunk, read);
        pclose(tree);
        // A node's "rect" comes before its "name" within its object.
        const std::size_t name = json.find("\"name\": \"" + title + "\"");
        if (name == std::string::npos) return std::nullopt;
        const std::size_t rect = json.rfind("\"rect\": {", name);
        if (rect == std::string::npos) return std::nullopt;
        std::array<int, 4> box{};
        const char* keys[] = {"\"x\": ", "\"y\": ", "\"width\": ", "\"height\": "};
        for (int i = 0; i < 4; ++i) {
            const std::size_t at = json.find(keys[i], rect);
            if (at == std::string::npos || at > name) return std::nullopt;
            box[i] = std::atoi(json.c_str() + at + std::strlen(keys[i]));
        }
        return box;
    }

    // The pixels sway shows in a rectangle of the layout, the pointer
    // included, as grim takes them (in device pixels: twice the size asked
    // on an output at scale 2).
    std::optional<RgbImage> Shot(int x, int y, int width, int height) const {
        std::string command = "XDG_RUNTIME_DIR='" + m_runtime + "' WAYLAND_DISPLAY='" + m_display +
                              "' grim -t ppm -c -g '" + std::to_string(x) + "," + std::to_string(y) +
                              " " + std::to_string(width) + "x" + std::to_string(height) + "' - 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return std::nullopt;
        std::string ppm;
        char chunk[4096];
        while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) ppm.append(chunk, read);
        if (pclose(pipe) != 0) return std::nullopt;
        return RgbImage::FromPpm(ppm);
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
class WestonServer final : public WaylandCompositor {
public:
    WestonServer() {
        Launch({"weston", "--backend=headless-backend.so", "--socket=wayland-1", "--no-config", "--idle-time=0"}, {},
               "wayland-1");
    }
};

}  // namespace klikomat::testing
