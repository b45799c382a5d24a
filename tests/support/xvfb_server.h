#pragma once

#include <fcntl.h>
#include <poll.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace klikomat::testing {

// A private Xvfb server of the given size. The server picks a free display
// number itself and reports it once it accepts connections (-displayfd), so
// tests running in parallel never clash. Stopped when the object goes, and
// with the test process if that dies first.
class XvfbServer {
public:
    explicit XvfbServer(int width, int height, const std::vector<std::string>& options = {}) {
        int ready[2];
        if (pipe(ready) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                              std::to_string(width) + "x" + std::to_string(height) + "x24",
                                              "-nolisten", "tcp"};
        arguments.insert(arguments.end(), options.begin(), options.end());

        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> argv;
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        pollfd entry{ready[0], POLLIN, 0};
        char c = 0;
        // Xvfb writes the number and a newline when it is ready.
        while (poll(&entry, 1, 30000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (m_pid < 0 || number.empty()) {
            Stop();
            throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
        }
        m_display = ":" + number;
    }

    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The value for DISPLAY, such as ":3".
    const std::string& display() const { return m_display; }

    // Ends the server now, as a crash or the end of a session would.
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace klikomat::testing
