#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/rgb_image.h"
#include "tests/support/test_desktop.h"

namespace klikomat::testing {

// One output of a headless compositor, placed in the layout.
struct HeadlessOutput {
    int x = 0;
    int y = 0;
    int width = 1024;
    int height = 768;
    int scale = 1;
};

// A private headless Wayland compositor (a TestDesktop) whose folder is its
// XDG_RUNTIME_DIR, so that tests running at once never share a socket.
// Stopped when the object goes, and with the test process if that dies
// first.
class WaylandCompositor {
public:
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;
    virtual ~WaylandCompositor() = default;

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
    WaylandCompositor() : m_desktop("wayland"), m_runtime(m_desktop.Dir()) {}

    // Starts the compositor of that description, which serves the socket of
    // that name in the runtime folder, and waits until the socket takes
    // connections and whatever else the description asks holds.
    void Launch(DesktopDescription compositor, const std::string& socket) {
        m_display = socket;
        compositor.environment.insert(compositor.environment.begin(), {"XDG_RUNTIME_DIR", m_runtime});
        compositor.removed = {"WAYLAND_DISPLAY", "DISPLAY"};
        compositor.ready.insert(compositor.ready.begin(), SocketAccepts(m_runtime + "/" + socket));
        m_desktop.Start(std::move(compositor));
    }

    TestDesktop m_desktop;
    std::string m_runtime;
    std::string m_display;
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
        DesktopDescription sway;
        sway.name = "sway";
        sway.command = arguments;
        sway.environment = {{"WLR_BACKENDS", "headless"},
                            {"WLR_HEADLESS_OUTPUTS", std::to_string(outputs.size())},
                            {"WLR_LIBINPUT_NO_DEVICES", "1"},
                            {"WLR_RENDERER", "pixman"},
                            {"SWAYSOCK", m_ipc}};
        sway.packages = "sway";
        // The outputs are configured once sway answers on its IPC socket.
        sway.ready = {CommandSucceeds("it lists its outputs", {"swaymsg", "-t", "get_outputs"}, {{"SWAYSOCK", m_ipc}})};
        Launch(std::move(sway), "wayland-1");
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
    std::string m_ipc;
};

// weston on a headless output with nothing loaded beyond its desktop shell:
// a compositor without the virtual pointer protocol.
class WestonServer final : public WaylandCompositor {
public:
    WestonServer() {
        DesktopDescription weston;
        weston.name = "weston";
        weston.command = {"weston", "--backend=headless-backend.so", "--socket=wayland-1", "--no-config",
                          "--idle-time=0"};
        weston.packages = "weston";
        Launch(std::move(weston), "wayland-1");
    }
};

}  // namespace klikomat::testing
