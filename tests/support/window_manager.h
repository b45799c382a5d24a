#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "tests/support/test_desktop.h"

namespace klikomat::testing {

// openbox on a display, for TestDesktop: ready once it has announced itself
// on the root window.
inline DesktopDescription OpenboxDescription(const std::string& display) {
    std::shared_ptr<Display> connection(XOpenDisplay(display.c_str()), [](Display* d) {
        if (d) XCloseDisplay(d);
    });
    if (!connection) throw std::runtime_error("cannot open display " + display);
    const Atom check = XInternAtom(connection.get(), "_NET_SUPPORTING_WM_CHECK", False);
    DesktopDescription openbox;
    openbox.name = "openbox";
    openbox.command = {"openbox", "--sm-disable"};
    openbox.environment = {{"DISPLAY", display}};
    openbox.packages = "the openbox package";
    // The connection lives as long as the condition: TestDesktop drops it
    // once openbox is ready.
    openbox.ready = {{"it sets _NET_SUPPORTING_WM_CHECK on the root window", [connection, check](const TestDesktop&) {
                          Atom type = None;
                          int format = 0;
                          unsigned long items = 0;
                          unsigned long after = 0;
                          unsigned char* data = nullptr;
                          XGetWindowProperty(connection.get(), DefaultRootWindow(connection.get()), check, 0, 1, False,
                                             AnyPropertyType, &type, &format, &items, &after, &data);
                          if (data) XFree(data);
                          return items > 0;
                      }}};
    return openbox;
}

// openbox on a display (OpenboxDescription), for tests where stacking,
// activation and focus between top-level windows matter; stopped with the
// object.
class WindowManager {
public:
    explicit WindowManager(const std::string& display) : m_desktop("openbox") {
        m_desktop.Start(OpenboxDescription(display));
    }

private:
    TestDesktop m_desktop;
};

}  // namespace klikomat::testing
