#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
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

#include "tests/support/temp_dir.h"

namespace klikomat::testing {

// A private GNOME-like desktop: a session bus, PipeWire, headless mutter with
// one virtual monitor and the remote-desktop portal, run by
// tests/support/mutter_desktop.sh with its own XDG_RUNTIME_DIR. Stopped when
// the object goes, and with the test process if that dies first. The test
// answers the portal's question itself through mutter's own remote-desktop
// interface, which asks nobody.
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

    // Turns on "Allow remote interaction" and presses Share in the portal's
    // dialog, which must be showing (a full-screen client loses its activated
    // state when it appears).
    void GiveConsent() {
        Remote([&](const Controller& c) {
            for (auto [x, y] : {std::pair{701, 456}, std::pair{724, 256}}) {
                c.Move(x, y);
                Pause(200);
                c.Click();
                Pause(400);
            }
        });
    }

    // Presses Cancel in the portal's dialog. (Esc reaches the dialog only
    // after a click on it, and a click on its title starts a move that Esc
    // then cancels instead.)
    void RefuseConsent() {
        Remote([&](const Controller& c) {
            c.Move(300, 256);
            Pause(200);
            c.Click();
            Pause(400);
        });
    }

    // Puts the pointer on a pixel of the monitor.
    void MovePointer(int x, int y) {
        Remote([&](const Controller& c) {
            c.Move(x, y);
            Pause(100);
        });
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
    void Stop() {
        m_controller.reset();
        if (m_bus != nullptr) {
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
            m_bus = nullptr;
        }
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
            Pause(10);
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

    // mutter's own remote-desktop session, which reaches even the portal's
    // dialog.
    struct Controller {
        GDBusConnection* bus;
        std::string session;
        std::string stream;

        void Call(const char* method, GVariant* parameters) const {
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_sync(bus, "org.gnome.Mutter.RemoteDesktop", session.c_str(),
                                                          "org.gnome.Mutter.RemoteDesktop.Session", method,
                                                          parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                          &error);
            if (reply == nullptr) {
                const std::string message = error->message;
                g_error_free(error);
                throw std::runtime_error(std::string("mutter ") + method + ": " + message);
            }
            g_variant_unref(reply);
        }
        void Move(int x, int y) const {
            Call("NotifyPointerMotionAbsolute", g_variant_new("(sdd)", stream.c_str(), double(x), double(y)));
        }
        void Click() const {
            Call("NotifyPointerButton", g_variant_new("(ib)", 272, TRUE));
            Call("NotifyPointerButton", g_variant_new("(ib)", 272, FALSE));
        }
    };

    static void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

    GVariant* CallMutter(const char* name, const char* path, const char* interface, const char* method,
                         GVariant* parameters, const char* replyType) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, name, path, interface, method, parameters,
                                                      replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (reply == nullptr) {
            const std::string message = error->message;
            g_error_free(error);
            throw std::runtime_error(std::string("mutter ") + method + ": " + message);
        }
        return reply;
    }

    // Connected on first use only: a forked child that owns a desktop must
    // not touch GDBus, whose worker thread stayed in the parent.
    void ConnectBus() {
        if (m_bus != nullptr) return;
        GError* error = nullptr;
        m_bus = g_dbus_connection_new_for_address_sync(
            ("unix:path=" + m_run + "/bus").c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (m_bus == nullptr) {
            const std::string message = error->message;
            g_error_free(error);
            throw std::runtime_error("cannot connect to the mutter desktop's bus: " + message);
        }
    }

    // One session for the whole test: mutter drops the next press of every
    // other device when a virtual pointer goes away, so this one stays until
    // the desktop stops.
    template <typename Work>
    void Remote(Work work) {
        if (!m_controller) m_controller = StartController();
        work(*m_controller);
    }

    std::unique_ptr<Controller> StartController() {
        ConnectBus();
        const char* rdName = "org.gnome.Mutter.RemoteDesktop";
        const char* scName = "org.gnome.Mutter.ScreenCast";
        GVariant* reply = CallMutter(rdName, "/org/gnome/Mutter/RemoteDesktop", rdName, "CreateSession", nullptr, "(o)");
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        Controller controller{m_bus, path, {}};
        g_variant_unref(reply);

        reply = CallMutter(rdName, controller.session.c_str(), "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId"), "(v)");
        GVariant* id = nullptr;
        g_variant_get(reply, "(v)", &id);
        const std::string sessionId = g_variant_get_string(id, nullptr);
        g_variant_unref(id);
        g_variant_unref(reply);

        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "remote-desktop-session-id", g_variant_new_string(sessionId.c_str()));
        reply = CallMutter(scName, "/org/gnome/Mutter/ScreenCast", scName, "CreateSession",
                           g_variant_new("(a{sv})", &options), "(o)");
        g_variant_get(reply, "(&o)", &path);
        const std::string castSession = path;
        g_variant_unref(reply);

        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        reply = CallMutter(scName, castSession.c_str(), "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                           g_variant_new("(sa{sv})", "Meta-0", &options), "(o)");
        g_variant_get(reply, "(&o)", &path);
        controller.stream = path;
        g_variant_unref(reply);

        controller.Call("Start", nullptr);
        Pause(300);
        return std::make_unique<Controller>(std::move(controller));
    }

    TempDir m_dir;
    std::string m_run;
    pid_t m_pid = -1;
    int m_input = -1;
    GDBusConnection* m_bus = nullptr;
    std::unique_ptr<Controller> m_controller;
};

}  // namespace klikomat::testing
