#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/lost_display.h"

namespace klikomat {

namespace {

// Xlib allows no return from here. Nothing may talk to the server again, so
// no destructors and no exit handlers: only the message, then _exit.
extern "C" int OnDisplayLost(Display*) {
    static const char kMessage[] = "Klikomat: lost the display\n";
    const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    static_cast<void>(written);
    _exit(1);
}

}  // namespace

void ExitWhenTheDisplayIsLost() {
    XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace klikomat
