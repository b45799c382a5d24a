/*
 * Finds the pointer by laying a transparent surface over each output and waiting for the
 * compositor to say which one the pointer entered. SightPointer builds a Sighting on its stack,
 * with one Cover per output; the layer listener gives a cover its pixels when its size arrives,
 * and the pointer listener turns the enter event into a point of the layout. The listeners run
 * inside the round trips and hold addresses into that Sighting, so the Wayland objects are
 * destroyed before it goes out of scope.
 */
#include "platform/wayland/pointer_probe.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <vector>

#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_globals.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace klikomat {

namespace {

// sway tells a cover in the round trip that shows it; a few more for a
// compositor that takes longer.
constexpr int kRoundTrips = 4;
// Fully transparent: the cover is there only to be entered.
constexpr std::uint32_t kClearPixel = 0;

struct Sighting;

struct Cover {
    Sighting* owner = nullptr;
    const WaylandGlobals::Output* output = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_buffer* buffer = nullptr;
    std::int32_t width = 0, height = 0;  // of the buffer
};

struct Sighting {
    WaylandGlobals* wayland = nullptr;
    std::vector<Cover> covers;
    // Empty until an enter event matches a cover; it is both the result and the signal that ends
    // the round trips.
    std::optional<ScreenPoint> seen;

    void Entered(wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy) {
        for (const Cover& cover : covers) {
            if (cover.surface != surface) continue;
            const OutputBox box = cover.output->Box();
            const OutputBox layout = wayland->Layout();
            // Moves the surface position by the output's place in the layout, whose origin need
            // not be 0: with the layout at x -1920, this output at 0 and the pointer 100.5 into
            // it, x is 0 + 1920 + 100 = 2020.
            seen = ScreenPoint{box.x - layout.x + wl_fixed_to_int(sx), box.y - layout.y + wl_fixed_to_int(sy)};
        }
    }
};

const zwlr_layer_surface_v1_listener kLayerListener = {
    [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
        auto* cover = static_cast<Cover*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        const OutputBox box = cover->output->Box();
        // A width or height of 0 leaves that side to the client, so the output's own size is used.
        const auto w = static_cast<std::int32_t>(width > 0 ? width : static_cast<std::uint32_t>(box.width));
        const auto h = static_cast<std::int32_t>(height > 0 ? height : static_cast<std::uint32_t>(box.height));
        // A repeated configure of the same size needs no new pixels, and a buffer cannot have a
        // side of 0.
        if ((cover->buffer && w == cover->width && h == cover->height) || w <= 0 || h <= 0) return;
        // The compositor is done with a buffer once a new one is committed.
        wl_buffer* old = cover->buffer;
        cover->buffer = FilledBuffer(cover->owner->wayland->shm, w, h, kClearPixel);
        cover->width = w;
        cover->height = h;
        wl_surface_attach(cover->surface, cover->buffer, 0, 0);
        wl_surface_commit(cover->surface);
        if (old) wl_buffer_destroy(old);
    },
    [](void*, zwlr_layer_surface_v1*) {},
};

// Only where the pointer enters matters; the seat is bound at version 5 at most.
const wl_pointer_listener kPointerListener = {
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        static_cast<Sighting*>(data)->Entered(surface, x, y);
    },
    [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    nullptr,
};

}  // namespace

std::optional<ScreenPoint> SightPointer(WaylandGlobals& wayland) {
    if (!wayland.compositor || !wayland.shm || !wayland.layerShell || !wayland.seat || wayland.outputs.empty() ||
        !(wayland.seatCapabilities & WL_SEAT_CAPABILITY_POINTER)) {
        return std::nullopt;
    }
    Sighting sighting;
    sighting.wayland = &wayland;
    // Sized once, before the listeners are given addresses of its elements; growing it later would
    // leave them dangling.
    sighting.covers.resize(wayland.outputs.size());
    for (std::size_t i = 0; i < wayland.outputs.size(); ++i) {
        Cover& cover = sighting.covers[i];
        cover.owner = &sighting;
        cover.output = wayland.outputs[i].get();
        cover.surface = wl_compositor_create_surface(wayland.compositor);
        cover.layer = zwlr_layer_shell_v1_get_layer_surface(wayland.layerShell, cover.surface, cover.output->output,
                                                            ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "klikomat-sighting");
        zwlr_layer_surface_v1_set_anchor(cover.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                          ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                          ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // With -1 the cover ignores the space that panels reserve and reaches the output's edges,
        // so a position on it is also a position on the output.
        zwlr_layer_surface_v1_set_exclusive_zone(cover.layer, -1);
        zwlr_layer_surface_v1_add_listener(cover.layer, &kLayerListener, &cover);
        // The first commit carries no buffer: layer-shell answers it with the configure that must
        // come before any pixels.
        wl_surface_commit(cover.surface);
    }
    wl_pointer* pointer = wl_seat_get_pointer(wayland.seat);
    wl_pointer_add_listener(pointer, &kPointerListener, &sighting);
    // The first round trip brings the configures, which the covers answer
    // with their pixels; the next shows them.
    for (int i = 0; i < kRoundTrips && !sighting.seen; ++i) {
        if (!wayland.Roundtrip()) break;
    }

    // A pointer bound below version 3 has no release request, so there only the local object is
    // freed.
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(pointer);
    } else {
        wl_pointer_destroy(pointer);
    }
    for (Cover& cover : sighting.covers) {
        zwlr_layer_surface_v1_destroy(cover.layer);
        wl_surface_destroy(cover.surface);
        if (cover.buffer) wl_buffer_destroy(cover.buffer);
    }
    // Waits until the compositor has taken the covers away, so that what the caller sends next,
    // such as PointerNow's empty move, reaches the application beneath.
    wayland.Roundtrip();
    return sighting.seen;
}

}  // namespace klikomat
