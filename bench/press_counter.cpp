// press_counter PERIOD_MS SECONDS -- COMMAND...: covers the screen of
// $DISPLAY with a window of its own, runs COMMAND, and takes the server's
// time stamp of every left press that reaches the window until COMMAND has
// exited, its output sent to /dev/null. Then prints one line:
//   PRESSES IN_WINDOW DRIFT_MS P99_MS WORST_MS CPU_MS
// IN_WINDOW counts the presses less than SECONDS after the first one. DRIFT
// is the time from the first press to the last, less (PRESSES - 1) periods.
// P99 and WORST are the 99th percentile and the largest |period - PERIOD_MS|
// between consecutive presses. CPU is the user and system time of COMMAND.
// Times are the X server's, in whole milliseconds.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Override-redirect and raised: on top of everything, with no window manager needed.
Window CoverScreen(Display* display) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | StructureNotifyMask;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                                        static_cast<unsigned>(DisplayWidth(display, screen)),
                                        static_cast<unsigned>(DisplayHeight(display, screen)), 0, CopyFromParent,
                                        InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window) return window;
    }
}

void Collect(Display* display, std::vector<std::uint32_t>& presses) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ButtonPress && event.xbutton.button == Button1) {
            presses.push_back(static_cast<std::uint32_t>(event.xbutton.time));
        }
    }
}

// The command's output is not wanted (Klikomat's status lines): this
// process's own output is the figures.
pid_t Start(char** command) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(command[0], command);
        std::fprintf(stderr, "press_counter: cannot run %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    return child;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: press_counter PERIOD_MS SECONDS -- COMMAND...\n");
        return 2;
    }
    const long period = std::atol(argv[1]);
    const long window = std::atol(argv[2]) * 1000;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "press_counter: cannot open the display\n");
        return 1;
    }
    CoverScreen(display);

    std::vector<std::uint32_t> presses;
    presses.reserve(static_cast<std::size_t>(window / std::max(period, 1L) + 1000));
    const pid_t child = Start(argv + 4);
    // Readable once the command has exited (glibc 2.36 declares pidfd_open without C linkage).
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    for (bool running = true; running;) {
        Collect(display, presses);
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {exited, POLLIN, 0}};
        poll(waits, 2, -1);
        running = (waits[1].revents & POLLIN) == 0;
    }
    rusage usage{};
    int status = 0;
    wait4(child, &status, 0, &usage);
    // The command's requests were all handled before its connection closed:
    // after this round trip every press they caused is here.
    XSync(display, False);
    Collect(display, presses);

    const std::size_t count = presses.size();
    std::size_t inWindow = 0;
    long drift = 0;
    std::vector<long> errors;
    if (count > 0) {
        for (std::uint32_t time : presses) inWindow += static_cast<long>(time - presses.front()) < window;
        drift = static_cast<long>(presses.back() - presses.front()) - static_cast<long>(count - 1) * period;
        for (std::size_t i = 1; i < count; ++i) {
            errors.push_back(std::labs(static_cast<long>(presses[i] - presses[i - 1]) - period));
        }
    }
    std::sort(errors.begin(), errors.end());
    const long p99 = errors.empty() ? 0 : errors[(errors.size() * 99 + 99) / 100 - 1];
    const long worst = errors.empty() ? 0 : errors.back();
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%zu %zu %ld %ld %ld %.0f\n", count, inWindow, drift, p99, worst, cpuMs);
    XCloseDisplay(display);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
