// wayland_click_recorder: a native Wayland client that covers every output
// of $WAYLAND_DISPLAY with a surface of the top layer (above ordinary
// windows), prints "ready" once all are shown, then one line per event:
//   press|release BUTTON X Y SERVER_MS RECEIVED_US
//   motion X Y
//   scroll STEPS_DOWN STEPS_RIGHT X Y SOURCE VALUE_DOWN VALUE_RIGHT
// X, Y are layout coordinates (the output's logical place plus the position
// on it); BUTTON is 1 for left, 2 for middle, 3 for right, as X numbers them;
// a scroll line is a frame's wheel events (see wayland_scroll_frame.h). RECEIVED_US
// is this process's monotonic clock in microseconds. Ends after N button
// events with --events N, otherwise when killed or when the compositor goes.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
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

namespace {

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    int x = 0, y = 0;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    bool shown = false;
};

struct Recorder {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    wl_pointer* pointer = nullptr;
    Output* entered = nullptr;
    int x = 0, y = 0;
    long buttons = 0;  // button events printed
    klikomat::testing::WaylandScrollFrame scroll;
};

long long NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

wl_buffer* Buffer(wl_shm* shm, int width, int height) {
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("recorder", MFD_CLOEXEC);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    std::memset(pixels, 0x40, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

const zxdg_output_v1_listener kXdgOutputListener = {
    [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        auto* output = static_cast<Output*>(data);
        output->x = x;
        output->y = y;
    },
    [](void*, zxdg_output_v1*, int32_t, int32_t) {},
    [](void*, zxdg_output_v1*) {},
    [](void*, zxdg_output_v1*, const char*) {},
    [](void*, zxdg_output_v1*, const char*) {},
};

Recorder g_recorder;

const zwlr_layer_surface_v1_listener kLayerListener = {
    [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
        auto* output = static_cast<Output*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        wl_surface_attach(output->surface,
                          Buffer(g_recorder.shm, static_cast<int>(width), static_cast<int>(height)), 0, 0);
        wl_surface_commit(output->surface);
        output->shown = true;
    },
    [](void*, zwlr_layer_surface_v1*) {},
};

void Seen(wl_fixed_t sx, wl_fixed_t sy) {
    if (!g_recorder.entered) return;
    g_recorder.x = g_recorder.entered->x + wl_fixed_to_int(sx);
    g_recorder.y = g_recorder.entered->y + wl_fixed_to_int(sy);
    std::printf("motion %d %d\n", g_recorder.x, g_recorder.y);
    std::fflush(stdout);
}

const wl_pointer_listener kPointerListener = {
    [](void*, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        g_recorder.entered = nullptr;
        for (auto& output : g_recorder.outputs) {
            if (output->surface == surface) g_recorder.entered = output.get();
        }
        Seen(x, y);
    },
    [](void*, wl_pointer*, uint32_t, wl_surface*) { g_recorder.entered = nullptr; },
    [](void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) { Seen(x, y); },
    [](void*, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state) {
        const unsigned number = klikomat::XButtonOfEvdev(button) != 0 ? klikomat::XButtonOfEvdev(button) : button;
        std::printf("%s %u %d %d %u %lld\n", state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release", number,
                    g_recorder.x, g_recorder.y, time, NowUs());
        std::fflush(stdout);
        ++g_recorder.buttons;
    },
    [](void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) { g_recorder.scroll.Value(axis, value); },
    [](void*, wl_pointer*) { g_recorder.scroll.End(g_recorder.x, g_recorder.y); },
    [](void*, wl_pointer*, uint32_t source) { g_recorder.scroll.Source(source); },
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t axis, int32_t steps) { g_recorder.scroll.Discrete(axis, steps); },
    [](void*, wl_pointer*, uint32_t axis, int32_t value) { g_recorder.scroll.Value120(axis, value); },
};

const wl_seat_listener kSeatListener = {
    [](void*, wl_seat* seat, uint32_t capabilities) {
        // The seat gains its pointer when a virtual pointer is created.
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !g_recorder.pointer) {
            g_recorder.pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(g_recorder.pointer, &kPointerListener, nullptr);
        } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER) && g_recorder.pointer) {
            wl_pointer_release(g_recorder.pointer);
            g_recorder.pointer = nullptr;
        }
    },
    [](void*, wl_seat*, const char*) {},
};

const wl_registry_listener kRegistryListener = {
    [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        const std::string which = interface;
        if (which == wl_compositor_interface.name) {
            g_recorder.compositor =
                static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
        } else if (which == wl_shm_interface.name) {
            g_recorder.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (which == wl_seat_interface.name && !g_recorder.seat) {
            g_recorder.seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
            wl_seat_add_listener(g_recorder.seat, &kSeatListener, nullptr);
        } else if (which == wl_output_interface.name) {
            auto output = std::make_unique<Output>();
            output->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
            g_recorder.outputs.push_back(std::move(output));
        } else if (which == zwlr_layer_shell_v1_interface.name) {
            g_recorder.layerShell = static_cast<zwlr_layer_shell_v1*>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
        } else if (which == zxdg_output_manager_v1_interface.name) {
            g_recorder.outputManager = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
        }
    },
    [](void*, wl_registry*, uint32_t) {},
};

}  // namespace

int main(int argc, char** argv) {
    const long limit = argc == 3 && std::strcmp(argv[1], "--events") == 0 ? std::atol(argv[2]) : -1;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_click_recorder: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (!g_recorder.layerShell || !g_recorder.outputManager) {
        std::fprintf(stderr, "wayland_click_recorder: the compositor offers no layer-shell or xdg-output\n");
        return 1;
    }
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
        wl_display_roundtrip(display);
        bool all = true;
        for (auto& output : g_recorder.outputs) all = all && output->shown;
        if (all) break;
    }
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    while ((limit < 0 || g_recorder.buttons < limit) && wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
