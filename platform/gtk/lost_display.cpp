#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#include <glib-unix.h>
#include <wayland-client-core.h>
#endif
#include <unistd.h>

#include "platform/system/lost_display.h"

namespace klikomat {

namespace {

// Nothing may talk to the display again, so no destructors and no exit
// handlers: only the message, then _exit.
[[noreturn]] void SayLostAndExit() {
    static const char kMessage[] = "Klikomat: lost the display\n";
    const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    static_cast<void>(written);
    _exit(1);
}

#ifdef GDK_WINDOWING_X11
// Xlib allows no return from here.
extern "C" int OnDisplayLost(Display*) {
    SayLostAndExit();
}
#endif

}  // namespace

void ExitWhenTheDisplayIsLost() {
    GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(OnDisplayLost);
        return;
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        // The compositor hanging up is seen here before the toolkit's own
        // source is even checked: a ready source of higher priority keeps
        // the lower ones waiting, and the toolkit would exit with its own
        // words.
        const int descriptor = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
        g_unix_fd_add_full(G_PRIORITY_HIGH, descriptor, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR),
                           [](gint, GIOCondition, gpointer) -> gboolean { SayLostAndExit(); }, nullptr, nullptr);
    }
#endif
}

}  // namespace klikomat
