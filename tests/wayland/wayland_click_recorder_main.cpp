// wayland_click_recorder [--layer | --window] [--events N]: a native Wayland
// client on $WAYLAND_DISPLAY that prints what the pointer does to it.
//   --layer   a surface of the top layer (above ordinary windows) on every
//             output; needs layer-shell and xdg-output (sway). The default
//             where the compositor offers them.
//   --window  one full-screen xdg-shell window (mutter, KWin); it also says
//             when the compositor takes its activation away and gives it back.
// Prints "ready" once shown, then one line per event:
//   press|release BUTTON X Y SERVER_MS RECEIVED_US   (BUTTON: 1 left, 2 middle, 3 right)
//   motion X Y                                        (enter counts as a move)
//   scroll STEPS_DOWN STEPS_RIGHT X Y SOURCE VALUE_DOWN VALUE_RIGHT
//                                                     (a frame's wheel events, wayland_scroll_frame.h)
//   left                                              (the pointer went off it)
//   activated | deactivated                           (--window: the compositor's focus)
// X and Y are layout coordinates (the output's logical place plus the place
// on it; the window covers its output from 0,0). RECEIVED_US is this
// process's monotonic clock in microseconds.
// A line "sync ID" on standard input is answered with "synced ID" after a
// round trip to the compositor: every event it sent before it handled the
// round trip has been printed above that answer.
// Ends after N press and release lines with --events N, otherwise when
// killed or when the compositor goes; an ended standard input is no reason.
#include <errno.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/linux_buttons.h"
#include "tests/support/wayland_scroll_frame.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    int x = 0, y = 0;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    bool shown = false;
};

// The full-screen window of --window.
struct Window {
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    bool activated = false;
    bool shown = false;
};

struct Recorder {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    xdg_wm_base* shell = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    Window window;
    bool windowMode = false;
    wl_pointer* pointer = nullptr;
    Output* entered = nullptr;  // --layer: the output whose surface has the pointer
    int x = 0, y = 0;
    long buttons = 0;  // press and release lines printed
    long limit = -1;
    klikomat::testing::WaylandScrollFrame scroll;
};

Recorder g_recorder;

long long NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

__attribute__((format(printf, 1, 2))) void Line(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    std::fflush(stdout);
}

// A plain grey buffer of the given size from shared memory: dark on the
// layers, light in the window (the window tests look for its grey, 0xc0).
wl_buffer* Buffer(wl_shm* shm, int width, int height) {
    const int grey = g_recorder.windowMode ? 0xc0 : 0x40;
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("recorder", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) std::exit(1);
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) std::exit(1);
    std::memset(pixels, grey, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            auto* output = static_cast<Output*>(data);
            output->x = x;
            output->y = y;
        },
    .logical_size = [](void*, zxdg_output_v1*, int32_t, int32_t) {},
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
            auto* output = static_cast<Output*>(data);
            zwlr_layer_surface_v1_ack_configure(layer, serial);
            wl_surface_attach(output->surface,
                              Buffer(g_recorder.shm, static_cast<int>(width), static_cast<int>(height)), 0, 0);
            wl_surface_commit(output->surface);
            output->shown = true;
        },
    .closed = [](void*, zwlr_layer_surface_v1*) {},
};

// Where the pointer is on the layout: on a layer surface, its output's place
// plus the whole pixel it is on; on the window, the nearest pixel.
void Moved(wl_fixed_t sx, wl_fixed_t sy) {
    if (g_recorder.windowMode) {
        g_recorder.x = static_cast<int>(std::lround(wl_fixed_to_double(sx)));
        g_recorder.y = static_cast<int>(std::lround(wl_fixed_to_double(sy)));
    } else {
        if (!g_recorder.entered) return;
        g_recorder.x = g_recorder.entered->x + wl_fixed_to_int(sx);
        g_recorder.y = g_recorder.entered->y + wl_fixed_to_int(sy);
    }
    Line("motion %d %d\n", g_recorder.x, g_recorder.y);
}

const wl_pointer_listener kPointerListener = {
    .enter =
        [](void*, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            g_recorder.entered = nullptr;
            for (auto& output : g_recorder.outputs) {
                if (output->surface == surface) g_recorder.entered = output.get();
            }
            Moved(x, y);
        },
    .leave =
        [](void*, wl_pointer*, uint32_t, wl_surface*) {
            g_recorder.entered = nullptr;
            Line("left\n");
        },
    .motion = [](void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) { Moved(x, y); },
    .button =
        [](void*, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state) {
            const unsigned number = klikomat::XButtonOfEvdev(button) != 0 ? klikomat::XButtonOfEvdev(button) : button;
            Line("%s %u %d %d %u %lld\n", state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release", number,
                 g_recorder.x, g_recorder.y, time, NowUs());
            ++g_recorder.buttons;
        },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) { g_recorder.scroll.Value(axis, value); },
    .frame = [](void*, wl_pointer*) { g_recorder.scroll.End(g_recorder.x, g_recorder.y); },
    .axis_source = [](void*, wl_pointer*, uint32_t source) { g_recorder.scroll.Source(source); },
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t axis, int32_t steps) { g_recorder.scroll.Discrete(axis, steps); },
    .axis_value120 = [](void*, wl_pointer*, uint32_t axis, int32_t value) { g_recorder.scroll.Value120(axis, value); },
};

const wl_seat_listener kSeatListener = {
    .capabilities =
        [](void*, wl_seat* seat, uint32_t capabilities) {
            // Under sway the seat gains its pointer when a virtual pointer is created.
            const bool has = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
            if (has && !g_recorder.pointer) {
                g_recorder.pointer = wl_seat_get_pointer(seat);
                wl_pointer_add_listener(g_recorder.pointer, &kPointerListener, nullptr);
            } else if (!has && g_recorder.pointer) {
                wl_pointer_release(g_recorder.pointer);
                g_recorder.pointer = nullptr;
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const xdg_wm_base_listener kShellListener = {
    .ping = [](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

const xdg_toplevel_listener kToplevelListener = {
    .configure =
        [](void*, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
            Window& w = g_recorder.window;
            bool fullscreen = false;
            bool activated = false;
            for (auto* state = static_cast<uint32_t*>(states->data);
                 reinterpret_cast<char*>(state) < static_cast<char*>(states->data) + states->size; ++state) {
                fullscreen |= *state == XDG_TOPLEVEL_STATE_FULLSCREEN;
                activated |= *state == XDG_TOPLEVEL_STATE_ACTIVATED;
            }
            w.fullscreen = fullscreen;
            if (width > 0 && height > 0) {
                w.width = width;
                w.height = height;
            }
            if (w.shown && activated != w.activated) Line("%s\n", activated ? "activated" : "deactivated");
            w.activated = activated;
        },
    .close = [](void*, xdg_toplevel*) {},
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const xdg_surface_listener kSurfaceListener = {
    .configure =
        [](void*, xdg_surface* surface, uint32_t serial) {
            Window& w = g_recorder.window;
            xdg_surface_ack_configure(surface, serial);
            // The first configure may carry no size yet: a small buffer until
            // the full-screen size follows.
            const int width = w.width > 0 ? w.width : 64;
            const int height = w.height > 0 ? w.height : 64;
            if (w.buffer != nullptr) wl_buffer_destroy(w.buffer);
            w.buffer = Buffer(g_recorder.shm, width, height);
            wl_surface_attach(w.surface, w.buffer, 0, 0);
            wl_surface_damage(w.surface, 0, 0, width, height);
            wl_surface_commit(w.surface);
            if (!w.shown && w.fullscreen && w.width > 0) {
                w.shown = true;
                Line("ready\n");
                if (w.activated) Line("activated\n");
            }
        },
};

const wl_registry_listener kRegistryListener = {
    .global =
        [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
            const auto bind = [&](const wl_interface* type, uint32_t highest) {
                return wl_registry_bind(registry, name, type, version < highest ? version : highest);
            };
            const std::string which = interface;
            if (which == wl_compositor_interface.name) {
                g_recorder.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
            } else if (which == wl_shm_interface.name) {
                g_recorder.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
            } else if (which == wl_seat_interface.name && !g_recorder.seat) {
                g_recorder.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
                wl_seat_add_listener(g_recorder.seat, &kSeatListener, nullptr);
            } else if (which == wl_output_interface.name) {
                auto output = std::make_unique<Output>();
                output->output = static_cast<wl_output*>(bind(&wl_output_interface, 1));
                g_recorder.outputs.push_back(std::move(output));
            } else if (which == zwlr_layer_shell_v1_interface.name) {
                g_recorder.layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
            } else if (which == zxdg_output_manager_v1_interface.name) {
                g_recorder.outputManager =
                    static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
            } else if (which == xdg_wm_base_interface.name) {
                g_recorder.shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 4));
                xdg_wm_base_add_listener(g_recorder.shell, &kShellListener, nullptr);
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

bool ShowOnEveryOutput(wl_display* display) {
    for (auto& output : g_recorder.outputs) {
        output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(g_recorder.outputManager, output->output);
        zxdg_output_v1_add_listener(output->xdgOutput, &kXdgOutputListener, output.get());
        output->surface = wl_compositor_create_surface(g_recorder.compositor);
        output->layer = zwlr_layer_shell_v1_get_layer_surface(g_recorder.layerShell, output->surface, output->output,
                                                              ZWLR_LAYER_SHELL_V1_LAYER_TOP, "recorder");
        zwlr_layer_surface_v1_set_anchor(output->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(output->layer, -1);
        zwlr_layer_surface_v1_add_listener(output->layer, &kLayerListener, output.get());
        wl_surface_commit(output->surface);
    }
    for (;;) {
        if (wl_display_roundtrip(display) < 0) return false;
        bool all = true;
        for (auto& output : g_recorder.outputs) all = all && output->shown;
        if (all) break;
    }
    if (wl_display_roundtrip(display) < 0) return false;
    Line("ready\n");
    return true;
}

void ShowFullScreen() {
    Window& w = g_recorder.window;
    w.surface = wl_compositor_create_surface(g_recorder.compositor);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(g_recorder.shell, w.surface);
    xdg_surface_add_listener(surface, &kSurfaceListener, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "wayland_click_recorder");
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    wl_surface_commit(w.surface);
}

// Answers each whole "sync ID" line that has come; false once the
// compositor has gone.
bool AnswerSyncs(wl_display* display, std::string& pending) {
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line.rfind("sync", 0) != 0) continue;
        if (wl_display_roundtrip(display) < 0) return false;
        Line("synced%s\n", line.substr(4).c_str());
    }
    return true;
}

// Prints what comes until the compositor goes or the limit is reached,
// answering syncs meanwhile.
void Record(wl_display* display) {
    std::string pending;
    bool inputOpen = true;
    const auto done = [] { return g_recorder.limit >= 0 && g_recorder.buttons >= g_recorder.limit; };
    while (!done()) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return;
        }
        wl_display_flush(display);
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display);
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) {
            if (wl_display_read_events(display) < 0) return;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) return;
        if (fds[1].revents != 0) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) {
                pending.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                inputOpen = false;
            }
            if (!AnswerSyncs(display, pending)) return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    enum class Surface { Either, Layer, Window } asked = Surface::Either;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--layer") == 0) {
            asked = Surface::Layer;
        } else if (std::strcmp(argv[i], "--window") == 0) {
            asked = Surface::Window;
        } else if (std::strcmp(argv[i], "--events") == 0 && i + 1 < argc) {
            g_recorder.limit = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: wayland_click_recorder [--layer | --window] [--events N]\n");
            return 2;
        }
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_click_recorder: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (!g_recorder.compositor || !g_recorder.shm || !g_recorder.seat) {
        std::fprintf(stderr, "wayland_click_recorder: the compositor lacks a global this client needs\n");
        return 1;
    }
    const bool layers = g_recorder.layerShell && g_recorder.outputManager;
    g_recorder.windowMode = asked == Surface::Window || (asked == Surface::Either && !layers);
    if (g_recorder.windowMode) {
        if (!g_recorder.shell) {
            std::fprintf(stderr, "wayland_click_recorder: the compositor offers no xdg-shell\n");
            return 1;
        }
        ShowFullScreen();
    } else {
        if (!layers) {
            std::fprintf(stderr, "wayland_click_recorder: the compositor offers no layer-shell or xdg-output\n");
            return 1;
        }
        if (!ShowOnEveryOutput(display)) return 1;
    }
    Record(display);
    return 0;
}
