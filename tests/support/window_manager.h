#pragma once

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace klikomat::testing {

// openbox on a display, for tests where stacking, activation and focus
// between top-level windows matter. Ready once it has announced itself on
// the root window; stopped with the object.
class WindowManager {
public:
    explicit WindowManager(const std::string& display) {
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);  // theme warnings
            setenv("DISPLAY", display.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        Display* connection = XOpenDisplay(display.c_str());
        if (!connection) throw std::runtime_error("cannot open display " + display);
        const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
        bool ready = false;
        for (int attempt = 0; attempt < 400 && !ready; ++attempt) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, AnyPropertyType, &type,
                               &format, &items, &after, &data);
            if (data) XFree(data);
            ready = items > 0;
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        XCloseDisplay(connection);
        if (!ready) throw std::runtime_error("openbox did not start (is the openbox package installed?)");
    }

    ~WindowManager() {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    pid_t m_pid = -1;
};

}  // namespace klikomat::testing
