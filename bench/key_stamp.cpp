// key_stamp x11 tap|press|release KEYSYM: sends the key through XTest on
//   $DISPLAY. For a tap or a press, prints "SERVER_MS LOCAL_US": the X
//   server's time stamp of the press, as the RECORD extension sees it go by
//   (a grabbed key goes to its grabber alone), and this process's monotonic
//   clock just before the press was sent.
// key_stamp wayland: a virtual keyboard on $WAYLAND_DISPLAY for as long as
//   its input lasts; prints "ready", then taps the key of each evdev code read,
//   one a line, and prints "- LOCAL_US" for it (the compositor's stamps are
//   its clients' own). Headless compositors have no keyboard: one that came
//   with each key would reach a client only once the client had bound it.
// key_stamp exec COMMAND...: prints "- LOCAL_US" and becomes COMMAND.
// LOCAL_US is CLOCK_MONOTONIC in microseconds, the clock the click recorders
// print their RECEIVED_US on, so the two subtract.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "tests/support/wayland_keyboard.h"

namespace {

long long NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Recording {
    bool started = false;
    KeyCode key = 0;
    bool seen = false;
    unsigned long serverMs = 0;
};

void Intercepted(XPointer closure, XRecordInterceptData* data) {
    auto* recording = reinterpret_cast<Recording*>(closure);
    if (data->category == XRecordStartOfData) recording->started = true;
    if (data->category == XRecordFromServer && data->data_len > 0) {
        const auto* event = reinterpret_cast<const xEvent*>(data->data);
        if (event->u.u.type == KeyPress && event->u.u.detail == recording->key && !recording->seen) {
            recording->seen = true;
            recording->serverMs = event->u.keyButtonPointer.time;
        }
    }
    XRecordFreeData(data);
}

// Reads the recording connection until done holds; false if the server
// sent nothing for 10 s.
template <typename Done>
bool Await(Display* data, Done done) {
    while (!done()) {
        pollfd wait = {ConnectionNumber(data), POLLIN, 0};
        if (poll(&wait, 1, 10000) <= 0) return false;
        XRecordProcessReplies(data);
    }
    return true;
}

int X11Key(const std::string& what, const char* name) {
    Display* control = XOpenDisplay(nullptr);
    Display* data = XOpenDisplay(nullptr);
    if (control == nullptr || data == nullptr) {
        std::fprintf(stderr, "key_stamp: cannot open the display\n");
        return 1;
    }
    const KeySym keysym = XStringToKeysym(name);
    const KeyCode key = keysym == NoSymbol ? 0 : XKeysymToKeycode(control, keysym);
    if (key == 0) {
        std::fprintf(stderr, "key_stamp: no key %s\n", name);
        return 1;
    }
    if (what == "release") {
        XTestFakeKeyEvent(control, key, False, CurrentTime);
        XSync(control, False);
        return 0;
    }
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(control, &major, &minor)) {
        std::fprintf(stderr, "key_stamp: the X server has no RECORD extension\n");
        return 1;
    }
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = KeyPress;
    XID clients = XRecordAllClients;
    const XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XSync(control, False);
    Recording recording;
    recording.key = key;
    XRecordEnableContextAsync(data, context, Intercepted, reinterpret_cast<XPointer>(&recording));
    // Nothing is recorded before the server says it has begun.
    if (!Await(data, [&] { return recording.started; })) {
        std::fprintf(stderr, "key_stamp: the recording did not begin\n");
        return 1;
    }

    XTestFakeKeyEvent(control, key, True, CurrentTime);
    const long long sent = NowUs();
    XFlush(control);
    if (what == "tap") XTestFakeKeyEvent(control, key, False, CurrentTime);
    XSync(control, False);
    if (!Await(data, [&] { return recording.seen; })) {
        std::fprintf(stderr, "key_stamp: the press of %s was not seen\n", name);
        return 1;
    }
    std::printf("%lu %lld\n", recording.serverMs, sent);
    // The recording connection is left to the exit: closing it waits for a
    // reply queued behind the recording's end.
    XRecordDisableContext(control, context);
    XRecordFreeContext(control, context);
    XFree(range);
    XCloseDisplay(control);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "x11" && argc == 4 &&
        (std::strcmp(argv[2], "tap") == 0 || std::strcmp(argv[2], "press") == 0 ||
         std::strcmp(argv[2], "release") == 0)) {
        return X11Key(argv[2], argv[3]);
    }
    if (mode == "wayland" && argc == 2) {
        try {
            klikomat::testing::WaylandKeyboard keyboard;
            std::printf("ready\n");
            std::fflush(stdout);
            for (std::string line; std::getline(std::cin, line);) {
                const long long sent = NowUs();
                keyboard.Type(static_cast<std::uint32_t>(std::atoi(line.c_str())));
                std::printf("- %lld\n", sent);
                std::fflush(stdout);
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "key_stamp: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (mode == "exec" && argc > 2) {
        std::printf("- %lld\n", NowUs());
        std::fflush(stdout);
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "key_stamp: cannot run %s\n", argv[2]);
        return 127;
    }
    std::fprintf(stderr,
                 "usage: key_stamp x11 tap|press|release KEYSYM | key_stamp wayland | "
                 "key_stamp exec COMMAND...\n");
    return 2;
}
