/*
 * Keeps a local picture of what the compositor offers, built from its events. Listeners write
 * straight into WaylandGlobals and its Output objects while events are dispatched, and Layout and
 * OutputAt compute their answers from that state at each call. The picture therefore moves on only
 * when DispatchWaiting, Roundtrip or CatchUpWithOutputs runs. Both the object and its outputs are
 * listener data, so neither may change address while connected.
 */
#include "platform/wayland/wayland_globals.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace klikomat {

namespace {

// Asking for more than the offered version is a protocol error, and asking for more than wanted
// would bring events the listeners here were not written for: 6 offered and 5 wanted binds 5.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// The last two entries, name and description, exist from version 4 on; AddOutput binds version 2
// at most, so they stay silent.
const wl_output_listener kOutputListener = {
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {
        auto* output = static_cast<WaylandGlobals::Output*>(data);
        output->geometryX = x;
        output->geometryY = y;
    },
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
        auto* output = static_cast<WaylandGlobals::Output*>(data);
        // An output may report several modes; the current one alone gives its size.
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            output->modeWidth = width;
            output->modeHeight = height;
        }
    },
    [](void*, wl_output*) {},
    [](void* data, wl_output*, std::int32_t factor) {
        // Box divides by the scale, so it must never become zero.
        static_cast<WaylandGlobals::Output*>(data)->scale = factor > 0 ? factor : 1;
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

// Either event makes Box prefer these values to wl_output's own report.
const zxdg_output_v1_listener kXdgOutputListener = {
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        auto* output = static_cast<WaylandGlobals::Output*>(data);
        output->logical.x = x;
        output->logical.y = y;
        output->haveLogical = true;
    },
    [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        auto* output = static_cast<WaylandGlobals::Output*>(data);
        output->logical.width = width;
        output->logical.height = height;
        output->haveLogical = true;
    },
    [](void*, zxdg_output_v1*) {},
    [](void*, zxdg_output_v1*, const char*) {},
    [](void*, zxdg_output_v1*, const char*) {},
};

// A compositor may take a client that leaves pings unanswered for hung; the pong goes out only
// while events are dispatched.
const xdg_wm_base_listener kWmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_seat_listener kSeatListener = {
    [](void* data, wl_seat*, std::uint32_t capabilities) {
        static_cast<WaylandGlobals*>(data)->seatCapabilities = capabilities;
    },
    [](void*, wl_seat*, const char*) {},
};

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
        static_cast<WaylandGlobals*>(data)->OnGlobalFor(registry, name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) { static_cast<WaylandGlobals*>(data)->OnGlobalRemoveFor(name); },
};

}  // namespace

OutputBox WaylandGlobals::Output::Box() const {
    if (haveLogical) return logical;
    // Without xdg-output: the compositor's place for the output and its mode
    // divided by the integer scale, as logical coordinates are.
    return {geometryX, geometryY, modeWidth / scale, modeHeight / scale};
}

std::unique_ptr<WaylandGlobals> WaylandGlobals::Connect(const std::string& name) {
    wl_display* display = wl_display_connect(name.empty() ? nullptr : name.c_str());
    if (display == nullptr) return nullptr;
    // The constructor is private, out of make_unique's reach. From here on each early return lets
    // the destructor close the connection.
    std::unique_ptr<WaylandGlobals> globals(new WaylandGlobals);
    globals->m_display = display;
    globals->m_registry = wl_display_get_registry(display);
    wl_registry_add_listener(globals->m_registry, &kRegistryListener, globals.get());
    // The first round trip lists the globals, the second brings each output's
    // description, asked for while binding.
    if (!globals->Roundtrip() || !globals->Roundtrip()) return nullptr;
    globals->m_outputAdded = false;  // described by the round trips above
    return globals;
}

// Proxies must go before the disconnect frees the connection they belong to. The same holds for
// whatever callers created through display() or the globals. The registry goes before the round
// trip, so no announcement can add an output meanwhile.
WaylandGlobals::~WaylandGlobals() {
    for (auto& output : outputs) {
        if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->output);
    }
    if (outputManager) zxdg_output_manager_v1_destroy(outputManager);
    if (virtualPointerManager) zwlr_virtual_pointer_manager_v1_destroy(virtualPointerManager);
    if (layerShell) zwlr_layer_shell_v1_destroy(layerShell);
    if (wmBase) xdg_wm_base_destroy(wmBase);
    if (seat) wl_seat_destroy(seat);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (m_registry) wl_registry_destroy(m_registry);
    wl_display_roundtrip(m_display);
    wl_display_disconnect(m_display);
}

// The first global of an interface wins, and a later duplicate matches no branch; outputs are the
// exception, each one being kept.
void WaylandGlobals::OnGlobalFor(wl_registry* registry, std::uint32_t name, const char* interface,
                                 std::uint32_t version) {
    // Noted before any binding, so Offers also knows interfaces that are not bound here.
    m_offered.emplace_back(interface);
    const std::string_view which = interface;
    if (which == wl_compositor_interface.name && !compositor) {
        compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (which == wl_shm_interface.name && !shm) {
        shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (which == wl_seat_interface.name && !seat) {
        seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        wl_seat_add_listener(seat, &kSeatListener, this);
    } else if (which == wl_output_interface.name) {
        AddOutput(registry, name, version);
    } else if (which == zwlr_virtual_pointer_manager_v1_interface.name && !virtualPointerManager) {
        virtualPointerManager = Bind<zwlr_virtual_pointer_manager_v1>(
            registry, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (which == zwlr_layer_shell_v1_interface.name && !layerShell) {
        layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
    } else if (which == xdg_wm_base_interface.name && !wmBase) {
        wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(wmBase, &kWmBaseListener, nullptr);
    } else if (which == zxdg_output_manager_v1_interface.name && !outputManager) {
        outputManager = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
        // Globals come in no promised order: outputs announced before the manager are caught up
        // with here, later ones in AddOutput.
        for (auto& output : outputs) WatchXdgOutput(*output);
    }
}

// Only outputs are followed when they go; other names are ignored. The proxies are destroyed
// before the Output that their listeners write to, and pointers got earlier from OutputAt to it
// are invalid afterwards.
void WaylandGlobals::OnGlobalRemoveFor(std::uint32_t name) {
    auto gone = std::find_if(outputs.begin(), outputs.end(), [&](const auto& output) { return output->name == name; });
    if (gone == outputs.end()) return;
    if ((*gone)->xdgOutput) zxdg_output_v1_destroy((*gone)->xdgOutput);
    wl_output_destroy((*gone)->output);
    outputs.erase(gone);
}

void WaylandGlobals::AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    m_outputAdded = true;
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 2);
    // The listener keeps the heap address, which stays the same when the vector grows.
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    WatchXdgOutput(*output);
    outputs.push_back(std::move(output));
}

void WaylandGlobals::WatchXdgOutput(Output& output) {
    // Reached from both sides, whichever of output and manager comes first; the second test
    // prevents a duplicate xdg-output.
    if (!outputManager || output.xdgOutput) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

int WaylandGlobals::Descriptor() const {
    return wl_display_get_fd(m_display);
}

bool WaylandGlobals::Offers(const std::string& interface) const {
    return std::find(m_offered.begin(), m_offered.end(), interface) != m_offered.end();
}

// Outputs may lie at negative coordinates: 1920 by 1080 at (-1920, 0) beside 2560 by 1440 at (0,
// 0) gives {-1920, 0, 4480, 1440}.
OutputBox WaylandGlobals::Layout() const {
    if (outputs.empty()) return {};
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const auto& output : outputs) {
        const OutputBox box = output->Box();
        left = std::min(left, box.x);
        top = std::min(top, box.y);
        right = std::max(right, box.x + box.width);
        bottom = std::max(bottom, box.y + box.height);
    }
    return {left, top, right - left, bottom - top};
}

// Layout points count from the top-left corner, so its offset is added first: with a layout
// starting at x = -1920, point 100 becomes -1820. Right and bottom edges are exclusive, so a
// shared edge belongs to one output; a point in a gap finds none.
const WaylandGlobals::Output* WaylandGlobals::OutputAt(ScreenPoint point) const {
    const OutputBox layout = Layout();
    const std::int32_t x = point.x + layout.x;
    const std::int32_t y = point.y + layout.y;
    for (const auto& output : outputs) {
        const OutputBox box = output->Box();
        if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) return output.get();
    }
    return nullptr;
}

bool WaylandGlobals::DispatchWaiting() {
    // Preparing to read fails while events are still queued, so those are handled first. Once it
    // succeeds, the read must be either carried out or cancelled.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) return false;
    }
    wl_display_flush(m_display);
    pollfd entry{wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&entry, 1, 0) == 1) {
        if (wl_display_read_events(m_display) < 0) return false;
    } else {
        wl_display_cancel_read(m_display);
    }
    // Reading only queues the events; the listeners run here.
    return wl_display_dispatch_pending(m_display) >= 0;
}

bool WaylandGlobals::CatchUpWithOutputs() {
    // The flag is cleared before the round trip, so an output announced during it sets the flag
    // again for the next call.
    if (!DispatchWaiting()) return false;
    // Its place and size come in answer to the binding: one round trip.
    if (std::exchange(m_outputAdded, false)) return Roundtrip();
    return true;
}

bool WaylandGlobals::Roundtrip() {
    return wl_display_roundtrip(m_display) >= 0;
}

bool WaylandGlobals::Failed() const {
    return wl_display_get_error(m_display) != 0;
}

}  // namespace klikomat
