#pragma once

#include <X11/Xlib.h>
#include <signal.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "tests/support/child_process.h"

namespace klikomat::testing {

// openbox on a display, for tests where stacking, activation and focus
// between top-level windows matter. Ready once it has announced itself on
// the root window; stopped with the object.
class WindowManager {
public:
    explicit WindowManager(const std::string& display) : m_process(Start(display)) {
        Display* connection = XOpenDisplay(display.c_str());
        if (!connection) throw std::runtime_error("cannot open display " + display);
        const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
        const bool ready = m_process.WaitUntil(
            [&] {
                Atom type = None;
                int format = 0;
                unsigned long items = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, AnyPropertyType,
                                   &type, &format, &items, &after, &data);
                if (data) XFree(data);
                return items > 0;
            },
            std::chrono::seconds(30));
        XCloseDisplay(connection);
        if (!ready) throw std::runtime_error("openbox did not start");
    }

    ~WindowManager() { m_process.Stop(SIGTERM); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    static ChildProcess Start(const std::string& display) {
        ChildOptions launch;
        launch.output = ChildStream::Null;
        launch.error = ChildStream::Null;  // theme warnings
        launch.dieWithParent = true;
        try {
            return ChildProcess({"openbox", "--sm-disable"}, {{"DISPLAY", display}}, launch);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(e.what()) + " (is the openbox package installed?)");
        }
    }

    ChildProcess m_process;
};

}  // namespace klikomat::testing
