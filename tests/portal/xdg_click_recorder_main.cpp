// xdg_click_recorder [--events N]: a full-screen xdg-shell window on
// $WAYLAND_DISPLAY, for compositors without layer-shell (mutter). Prints
// "ready WIDTH HEIGHT" once it is shown full screen, then one line per event:
//   press|release BUTTON X Y SERVER_MS RECEIVED_US   (BUTTON: 1 left, 2 middle, 3 right)
//   motion X Y                                        (enter counts as a move)
//   scroll STEPS_DOWN STEPS_RIGHT X Y SOURCE VALUE_DOWN VALUE_RIGHT
//                                                     (a frame's wheel events)
//   activated | deactivated                           (the compositor's focus)
//   left                                              (the pointer went off it)
// X and Y are output pixels (the window covers the output from 0,0).
// RECEIVED_US is this process's monotonic clock in microseconds. Ends after N
// press and release lines when given, otherwise when killed.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input/linux_buttons.h"
#include "tests/support/wayland_scroll_frame.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Shows a grey full-screen surface and turns the compositor's callbacks into lines on standard
// output. One Recorder, owned by main, reaches every stateful listener as its data pointer and
// carries what one callback leaves for the next. The registry listener fills in the globals, the
// seat listener makes the pointer, and the toplevel listener stores size and states, which the
// surface listener then uses to attach a buffer and announce readiness. Pointer motion leaves the
// position that button and scroll lines report. Everything runs on main's dispatch loop, so
// nothing is locked.
struct Recorder {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    wl_pointer* pointer = nullptr;
    wl_buffer* buffer = nullptr;
    int bufferWidth = 0;
    int bufferHeight = 0;
    bool fullscreen = false;
    bool activated = false;
    bool ready = false;
    double x = 0;
    double y = 0;
    long buttons = 0;
    long limit = -1;
    klikomat::testing::WaylandScrollFrame scroll;
};

// On Linux steady_clock is the system-wide monotonic clock, so another process can compare these
// values with its own readings.
long long NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The format attribute lets the compiler check the arguments against the format at each call.
__attribute__((format(printf, 1, 2))) void Line(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    // A piped stdout is block-buffered, so without the flush a test waiting for a line would not
    // see it in time.
    std::fflush(stdout);
}

// A plain grey buffer of the given size from shared memory.
wl_buffer* MakeBuffer(wl_shm* shm, int width, int height) {
    // XRGB8888 takes four bytes a pixel: 64 by 64 gives a stride of 256 and a size of 16384.
    const int stride = width * 4;
    const int size = stride * height;
    const int fd = memfd_create("xdg-click-recorder", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) std::exit(1);
    void* pixels = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) std::exit(1);
    // The same byte everywhere gives red, green and blue 0xc0 whatever the byte order;
    // kRecorderGrey in window_portal_test.cpp relies on this value.
    std::memset(pixels, 0xc0, static_cast<size_t>(size));
    // The pixels live in the memfd, not in this mapping, so they outlast it.
    munmap(pixels, static_cast<size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // pool request was made, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Coordinates come as fixed point with 256 steps to the pixel: 76864 is 300.25 and prints as 300.
// The unrounded value is kept, because button and frame events carry no position of their own.
void Moved(Recorder& r, wl_fixed_t x, wl_fixed_t y) {
    r.x = wl_fixed_to_double(x);
    r.y = wl_fixed_to_double(y);
    Line("motion %ld %ld\n", std::lround(r.x), std::lround(r.y));
}

const wl_pointer_listener kPointerListener = {
    .enter = [](void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x,
                wl_fixed_t y) { Moved(*static_cast<Recorder*>(data), x, y); },
    .leave = [](void*, wl_pointer*, uint32_t, wl_surface*) { Line("left\n"); },
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x,
                 wl_fixed_t y) { Moved(*static_cast<Recorder*>(data), x, y); },
    .button =
        [](void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state) {
            auto& r = *static_cast<Recorder*>(data);
            const unsigned number = klikomat::XButtonOfEvdev(button);
            Line("%s %u %ld %ld %u %lld\n", state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release", number,
                 std::lround(r.x), std::lround(r.y), time, NowUs());
            // Presses and releases each count, so a limit of 4 ends after two clicks. The line is
            // already flushed by then; with the default limit of -1 nothing is counted.
            if (r.limit >= 0 && ++r.buttons >= r.limit) std::exit(0);
        },
    .axis = [](void* data, wl_pointer*, uint32_t, uint32_t axis,
               wl_fixed_t value) { static_cast<Recorder*>(data)->scroll.Value(axis, value); },
    .frame =
        [](void* data, wl_pointer*) {
            auto& r = *static_cast<Recorder*>(data);
            // The axis callbacks only gather values; the frame event closes the group, so one
            // wheel movement is reported together with the position known by then.
            r.scroll.End(std::lround(r.x), std::lround(r.y));
        },
    .axis_source = [](void* data, wl_pointer*,
                      uint32_t source) { static_cast<Recorder*>(data)->scroll.Source(source); },
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void* data, wl_pointer*, uint32_t axis,
                        int32_t steps) { static_cast<Recorder*>(data)->scroll.Discrete(axis, steps); },
    .axis_value120 = [](void* data, wl_pointer*, uint32_t axis,
                        int32_t value) { static_cast<Recorder*>(data)->scroll.Value120(axis, value); },
};

const wl_seat_listener kSeatListener = {
    .capabilities =
        [](void* data, wl_seat* seat, uint32_t capabilities) {
            auto& r = *static_cast<Recorder*>(data);
            const bool has = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
            // Capabilities are sent again whenever devices come or go. The null check keeps a
            // repeat from making a second pointer, which would print every event twice.
            if (has && r.pointer == nullptr) {
                r.pointer = wl_seat_get_pointer(seat);
                wl_pointer_add_listener(r.pointer, &kPointerListener, &r);
            } else if (!has && r.pointer != nullptr) {
                wl_pointer_release(r.pointer);
                r.pointer = nullptr;
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// A compositor may take a client that leaves pings unanswered for a hung one.
const xdg_wm_base_listener kShellListener = {
    .ping = [](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

const xdg_toplevel_listener kToplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
            auto& r = *static_cast<Recorder*>(data);
            // Each configure lists the complete set of states, so both flags start false and a
            // state that is absent counts as ended.
            bool fullscreen = false;
            bool activated = false;
            // The array's size is in bytes, hence the end is computed through char pointers: two
            // states make 8 bytes and two passes.
            for (auto* state = static_cast<uint32_t*>(states->data);
                 reinterpret_cast<char*>(state) < static_cast<char*>(states->data) + states->size; ++state) {
                fullscreen |= *state == XDG_TOPLEVEL_STATE_FULLSCREEN;
                activated |= *state == XDG_TOPLEVEL_STATE_ACTIVATED;
            }
            r.fullscreen = fullscreen;
            // A zero size leaves the choice to the client, so the last real size stays.
            if (width > 0 && height > 0) {
                r.bufferWidth = width;
                r.bufferHeight = height;
            }
            // Changes before "ready" are stored but not printed, which keeps "ready" the first
            // line about the window; the surface listener prints the stored state afterwards. The
            // comparison needs the old value, so r.activated is updated last.
            if (r.ready && activated != r.activated) Line("%s\n", activated ? "activated" : "deactivated");
            r.activated = activated;
        },
    .close = [](void*, xdg_toplevel*) {},
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const xdg_surface_listener kSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, uint32_t serial) {
            auto& r = *static_cast<Recorder*>(data);
            // This event closes the configure sequence, after the toplevel's size and states have
            // arrived. The acknowledgement must precede the commit that answers it.
            xdg_surface_ack_configure(surface, serial);
            // The first configure may carry no size yet: a small buffer until
            // the full-screen size follows.
            const int width = r.bufferWidth > 0 ? r.bufferWidth : 64;
            const int height = r.bufferHeight > 0 ? r.bufferHeight : 64;
            if (r.buffer != nullptr) wl_buffer_destroy(r.buffer);
            r.buffer = MakeBuffer(r.shm, width, height);
            wl_surface_attach(r.surface, r.buffer, 0, 0);
            wl_surface_damage(r.surface, 0, 0, width, height);
            wl_surface_commit(r.surface);
            // Full screen alone is not enough: with no size received yet the 64 by 64 buffer is
            // up, and "ready" would give the wrong size. The flag makes the line come once,
            // however many configures follow.
            if (!r.ready && r.fullscreen && r.bufferWidth > 0) {
                r.ready = true;
                Line("ready %d %d\n", width, height);
                if (r.activated) Line("activated\n");
            }
        },
};

const wl_registry_listener kRegistryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
            auto& r = *static_cast<Recorder*>(data);
            // Binding above the advertised version is a protocol error, and the cap keeps out
            // events newer than the listeners expect. For a cap of 5, an offer of 8 binds 5 and an
            // offer of 3 binds 3.
            const auto bind = [&](const wl_interface* type, uint32_t highest) {
                return wl_registry_bind(registry, name, type, version < highest ? version : highest);
            };
            if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
                r.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
            } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
                r.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
            } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && r.seat == nullptr) {
                // Only the first seat is used. Version 5 is the one that brings pointer frames,
                // which the scroll lines depend on.
                r.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
                wl_seat_add_listener(r.seat, &kSeatListener, &r);
            } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
                r.shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 4));
                xdg_wm_base_add_listener(r.shell, &kShellListener, &r);
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

}  // namespace

int main(int argc, char** argv) {
    Recorder r;
    // Any other arguments are ignored and leave the recorder without a limit.
    if (argc == 3 && std::strcmp(argv[1], "--events") == 0) r.limit = std::atol(argv[2]);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xdg_click_recorder: cannot connect to the Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &r);
    // After the round trip the registry has announced its current globals, so a null field below
    // means the compositor does not offer that one.
    wl_display_roundtrip(display);
    if (r.compositor == nullptr || r.shm == nullptr || r.shell == nullptr || r.seat == nullptr) {
        std::fprintf(stderr, "xdg_click_recorder: the compositor lacks a global this client needs\n");
        return 1;
    }
    r.surface = wl_compositor_create_surface(r.compositor);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(r.shell, r.surface);
    xdg_surface_add_listener(surface, &kSurfaceListener, &r);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, &r);
    xdg_toplevel_set_title(toplevel, "xdg_click_recorder");
    // A null output lets the compositor choose the screen.
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    // This first commit must carry no buffer: it asks for the initial configure, and xdg-shell
    // forbids attaching one before that is acknowledged.
    wl_surface_commit(r.surface);
    // Each pass sends pending requests, waits for events and runs the listeners. It ends with -1
    // when the connection fails, such as when the compositor goes away, and that still exits with
    // 0.
    while (wl_display_dispatch(display) != -1) {
    }
    return 0;
}
