// map_watcher [--keep] COMMAND [ARGS...]: starts COMMAND and waits, as an X
// client of its own blocked on the server's events (no polling), for the first
// top-level window of that process to be mapped on $DISPLAY. Prints the time
// from the start to the MapNotify in milliseconds; with --keep also the
// process id, leaving the process running; otherwise ends it (SIGTERM).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

bool BelongsTo(Display* display, Window window, pid_t pid, int depth = 0) {
    static const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success && data != nullptr) {
        const bool match = count == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
        XFree(data);
        if (match) return true;
    }
    if (depth >= 3) return false;
    // A window manager maps its frame around the process's window.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned childCount = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &childCount)) return false;
    bool found = false;
    for (unsigned i = 0; i < childCount && !found; ++i) found = BelongsTo(display, children[i], pid, depth + 1);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
    if (keep) ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: map_watcher [--keep] COMMAND [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "map_watcher: cannot open display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        std::fprintf(stderr, "map_watcher: cannot start %s\n", argv[first]);
        return 1;
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || event.xmap.override_redirect) continue;
        const auto mapped = std::chrono::steady_clock::now();
        if (!BelongsTo(display, event.xmap.window, pid)) continue;
        const double ms = std::chrono::duration<double, std::milli>(mapped - start).count();
        if (keep) {
            std::printf("%.2f %d\n", ms, static_cast<int>(pid));
        } else {
            std::printf("%.2f\n", ms);
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return 0;
    }
}
