/*
 * Shows a faint cover on each output, waits for a left click on one of them and reports the
 * clicked point in layout coordinates. ShowWaylandCovers opens a connection and has Overlay place
 * the covers, as layer surfaces or full-screen windows; the caller then watches Descriptor and
 * calls Dispatch until the outcome is no longer Waiting. Events reach the static listeners during
 * Dispatch and the round trips, and these update the cover under the pointer, its last position
 * and the outcome that Dispatch returns. Destroying the object takes the covers away.
 */
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/input/linux_buttons.h"
#include "platform/input/pointer_sightings.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_globals.h"
#include "platform/wayland/position_teacher.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace klikomat {

namespace {

// The kernel's code of the Esc key (KEY_ESC in linux/input-event-codes.h).
constexpr std::uint32_t kEscapeKey = 1;
// Premultiplied ARGB: black at about 8% opacity, enough to show that the
// screen is waiting for a click, little enough to see the target through it.
constexpr std::uint32_t kOverlayPixel = 0x14000000;

class Overlay;

// One full-screen surface on one output.
struct Cover {
    Overlay* owner = nullptr;
    const WaylandGlobals::Output* output = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;  // with layer-shell
    xdg_surface* shell = nullptr;            // otherwise, a full-screen window
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    std::int32_t width = 0, height = 0;  // proposed by the compositor; 0: the output's
    bool closed = false;
};

// One teaching: its own connection, a cover on every output, the seat's
// pointer and keyboard. Everything goes when the teaching ends.
class Overlay final : public TeachingCovers {
public:
    Overlay(std::unique_ptr<WaylandGlobals> wayland, PointerSightings* sightings, WaylandCoverShell shell)
        : m_wayland(std::move(wayland)), m_sightings(sightings), m_shell(shell) {}

    // Also cleans up after a Show that stopped halfway, hence the tests for null. Each object goes
    // before what it stands on: the toplevel before its xdg_surface, that or the layer surface
    // before the wl_surface, the cursor surface before the theme that owns its picture.
    ~Overlay() override {
        if (m_pointer) wl_pointer_release(m_pointer);
        if (m_keyboard) wl_keyboard_release(m_keyboard);
        for (struct Cover& cover : m_covers) {
            if (cover.toplevel) xdg_toplevel_destroy(cover.toplevel);
            if (cover.shell) xdg_surface_destroy(cover.shell);
            if (cover.layer) zwlr_layer_surface_v1_destroy(cover.layer);
            if (cover.surface) wl_surface_destroy(cover.surface);
            if (cover.buffer) wl_buffer_destroy(cover.buffer);
        }
        if (m_cursorSurface) wl_surface_destroy(m_cursorSurface);
        if (m_cursorTheme) wl_cursor_theme_destroy(m_cursorTheme);
        // The covers are gone once the compositor has handled their end.
        m_wayland->Roundtrip();
        if (m_sightings) m_sightings->Lost();
    }
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Puts the covers up, or returns false when the compositor lacks something needed or the
    // connection fails; what was made by then is left to the destructor.
    bool Show() {
        WaylandGlobals& w = *m_wayland;
        const bool shell = m_shell == WaylandCoverShell::LayerShell ? w.layerShell != nullptr : w.wmBase != nullptr;
        if (!w.compositor || !w.shm || !w.seat || w.outputs.empty() || !shell) return false;
        // Sized once: the listeners and m_entered keep addresses of the elements, which a later
        // growth would move.
        m_covers.resize(w.outputs.size());
        for (std::size_t i = 0; i < w.outputs.size(); ++i) AddCover(m_covers[i], *w.outputs[i]);
        // Done before the round trips, so that a pointer already resting where a cover appears is
        // heard entering it.
        FollowSeat();
        m_cursorTheme = wl_cursor_theme_load(nullptr, 24, w.shm);
        // The first round trip brings the configures, which the covers answer
        // with their pixels; the second has them shown.
        return w.Roundtrip() && w.Roundtrip() && !w.Failed();
    }

    int Descriptor() const override { return m_wayland->Descriptor(); }
    Outcome Dispatch() override {
        if (!m_wayland->DispatchWaiting()) m_outcome = Outcome::Cancelled;
        FollowSeat();
        // The handlers only queue their requests (pixels, cursor, releases); unsent, the
        // compositor could not answer them and the descriptor the caller watches might stay
        // silent.
        wl_display_flush(m_wayland->display());
        return m_outcome;
    }
    ScreenPoint Taught() const override { return m_pressAt; }

private:
    // Takes the seat's pointer and keyboard as they come, and lets go of
    // them as they go: a desktop may have no mouse until one is plugged in
    // (a headless GNOME has none until a remote desktop adds its own).
    void FollowSeat() {
        WaylandGlobals& w = *m_wayland;
        const bool pointer = (w.seatCapabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
        // Acts only on a difference between what the seat has and what is held, so it can run at
        // every Dispatch.
        if (pointer && !m_pointer) {
            m_pointer = wl_seat_get_pointer(w.seat);
            wl_pointer_add_listener(m_pointer, &kPointerListener, this);
        } else if (!pointer && m_pointer) {
            wl_pointer_release(std::exchange(m_pointer, nullptr));
            // No leave event comes from a released pointer, so the cover is forgotten here.
            m_entered = nullptr;
        }
        const bool keyboard = (w.seatCapabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        if (keyboard && !m_keyboard) {
            m_keyboard = wl_seat_get_keyboard(w.seat);
            wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
        } else if (!keyboard && m_keyboard) {
            wl_keyboard_release(std::exchange(m_keyboard, nullptr));
        }
    }

    // Makes the surface, gives it its role and listeners, and commits it without a buffer; the
    // compositor's configure then leads to Paint, as neither shell lets pixels be attached before
    // it.
    void AddCover(struct Cover& cover, const WaylandGlobals::Output& output) {
        WaylandGlobals& w = *m_wayland;
        cover.owner = this;
        cover.output = &output;
        cover.surface = wl_compositor_create_surface(w.compositor);
        if (m_shell == WaylandCoverShell::LayerShell) {
            cover.layer = zwlr_layer_shell_v1_get_layer_surface(w.layerShell, cover.surface, output.output,
                                                                ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "klikomat-teach");
            zwlr_layer_surface_v1_set_anchor(cover.layer,
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
            // With -1 the cover reaches the output's edges in spite of panels; Seen counts on the
            // cover's corner being the output's.
            zwlr_layer_surface_v1_set_exclusive_zone(cover.layer, -1);
            // Esc comes here, whoever had the keyboard.
            zwlr_layer_surface_v1_set_keyboard_interactivity(cover.layer, 1);
            zwlr_layer_surface_v1_add_listener(cover.layer, &kLayerListener, &cover);
        } else {
            cover.shell = xdg_wm_base_get_xdg_surface(w.wmBase, cover.surface);
            cover.toplevel = xdg_surface_get_toplevel(cover.shell);
            xdg_toplevel_set_title(cover.toplevel, "Klikomat: click the position to teach");
            xdg_toplevel_set_app_id(cover.toplevel, "klikomat-teach");
            xdg_toplevel_set_fullscreen(cover.toplevel, output.output);
            xdg_surface_add_listener(cover.shell, &kShellListener, &cover);
            xdg_toplevel_add_listener(cover.toplevel, &kToplevelListener, &cover);
        }
        wl_surface_commit(cover.surface);
    }

    // Draws the cover at the size asked for (the output's when the compositor leaves it to us).
    void Paint(struct Cover& cover) {
        // Runs for each configure, also a repeated one. A side of 0 takes the output's: proposed 0
        // by 0 on an output of 1920 by 1080, the buffer is 1920 by 1080. The lower bound of 1
        // keeps the buffer valid should the output give 0 too.
        const OutputBox box = cover.output->Box();
        const std::int32_t width = cover.width > 0 ? cover.width : std::max(box.width, 1);
        const std::int32_t height = cover.height > 0 ? cover.height : std::max(box.height, 1);
        if (cover.buffer) wl_buffer_destroy(cover.buffer);
        cover.buffer = FilledBuffer(m_wayland->shm, width, height, kOverlayPixel);
        wl_surface_attach(cover.surface, cover.buffer, 0, 0);
        wl_surface_damage(cover.surface, 0, 0, width, height);
        wl_surface_commit(cover.surface);
    }

    void OnCoverClosed(struct Cover& cover) {
        cover.closed = true;
        // One closed cover does not end the teaching: with two outputs, the other can still take
        // the click, and only when both are closed is it cancelled.
        if (std::all_of(m_covers.begin(), m_covers.end(), [](const auto& c) { return c.closed; })) {
            m_outcome = Outcome::Cancelled;
        }
    }

    // The pointer entered a surface: one of the covers, or (the cursor's) none.
    void Entered(wl_surface* surface) {
        // Cleared first, so that a surface that is no cover leaves none entered, and neither Seen
        // nor a press counts there.
        m_entered = nullptr;
        for (const struct Cover& cover : m_covers) {
            if (cover.surface == surface) m_entered = &cover;
        }
    }

    // The layout point under the pointer at a position on the cover entered last.
    void Seen(wl_fixed_t sx, wl_fixed_t sy) {
        if (!m_entered) return;
        const OutputBox box = m_entered->output->Box();
        const OutputBox layout = m_wayland->Layout();
        // An output at x 1920 in a layout that starts at 0, with the pointer 10.75 into the cover,
        // gives 1920 - 0 + 10 = 1930; the fraction is dropped.
        m_pointerAt = {box.x - layout.x + wl_fixed_to_int(sx), box.y - layout.y + wl_fixed_to_int(sy)};
        if (m_sightings) m_sightings->Saw(m_pointerAt);
    }

    // Needs the serial of the latest enter event, as the compositor ignores a cursor set with an
    // older one. Without a crosshair the plain arrow serves; with neither, nothing is set.
    void SetCursor(std::uint32_t serial) {
        if (!m_cursorTheme || !m_pointer) return;
        wl_cursor* cursor = wl_cursor_theme_get_cursor(m_cursorTheme, "crosshair");
        if (!cursor) cursor = wl_cursor_theme_get_cursor(m_cursorTheme, "left_ptr");
        if (!cursor || cursor->image_count == 0) return;
        wl_cursor_image* image = cursor->images[0];
        if (!m_cursorSurface) m_cursorSurface = wl_compositor_create_surface(m_wayland->compositor);
        // The buffer belongs to the cursor theme and must not be destroyed here.
        wl_surface_attach(m_cursorSurface, wl_cursor_image_get_buffer(image), 0, 0);
        wl_surface_damage(m_cursorSurface, 0, 0, static_cast<std::int32_t>(image->width),
                          static_cast<std::int32_t>(image->height));
        wl_surface_commit(m_cursorSurface);
        wl_pointer_set_cursor(m_pointer, serial, m_cursorSurface, static_cast<std::int32_t>(image->hotspot_x),
                              static_cast<std::int32_t>(image->hotspot_y));
    }

    void OnButton(std::uint32_t button, std::uint32_t state) {
        if (button != kEvdevLeftButton) return;
        if (state == WL_POINTER_BUTTON_STATE_PRESSED && m_entered) {
            // The point is fixed at the press: pressed at (300, 200) and released at (310, 205),
            // it teaches (300, 200).
            m_pressAt = m_pointerAt;
            m_pressed = true;
        } else if (state == WL_POINTER_BUTTON_STATE_RELEASED && m_pressed) {
            // The covers stay until the release, so that it too reaches no one else.
            m_outcome = Outcome::Taught;
        }
    }

    // Static because libwayland keeps the listener's address instead of copying it; as members,
    // their functions may use the private handlers.
    static const wl_pointer_listener kPointerListener;
    static const wl_keyboard_listener kKeyboardListener;
    static const zwlr_layer_surface_v1_listener kLayerListener;
    static const xdg_surface_listener kShellListener;
    static const xdg_toplevel_listener kToplevelListener;

    std::unique_ptr<WaylandGlobals> m_wayland;
    // May be null, and is not owned: when given, it must outlive this object, whose destructor
    // still uses it.
    PointerSightings* m_sightings;
    WaylandCoverShell m_shell;
    std::vector<struct Cover> m_covers;
    const struct Cover* m_entered = nullptr;  // the cover under the pointer
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    wl_cursor_theme* m_cursorTheme = nullptr;
    wl_surface* m_cursorSurface = nullptr;
    ScreenPoint m_pointerAt;
    ScreenPoint m_pressAt;
    bool m_pressed = false;
    Outcome m_outcome = Outcome::Waiting;
};

const wl_pointer_listener Overlay::kPointerListener = {
    [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        auto* self = static_cast<Overlay*>(data);
        // A client must set its cursor anew at each enter. Entered comes before Seen, which needs
        // to know the cover to place the point.
        self->SetCursor(serial);
        self->Entered(surface);
        self->Seen(x, y);
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
        auto* self = static_cast<Overlay*>(data);
        self->m_entered = nullptr;
        if (self->m_sightings) self->m_sightings->Lost();
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) { static_cast<Overlay*>(data)->Seen(x, y); },
    [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
        static_cast<Overlay*>(data)->OnButton(button, state);
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    nullptr,
};

// The keymap arrives as a file descriptor that belongs to the receiver: it is closed at once,
// unread, because Esc is told by its key code whatever the layout.
const wl_keyboard_listener Overlay::kKeyboardListener = {
    [](void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); },
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
        if (key == kEscapeKey && state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            static_cast<Overlay*>(data)->m_outcome = TeachingCovers::Outcome::Cancelled;
        }
    },
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const zwlr_layer_surface_v1_listener Overlay::kLayerListener = {
    [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
        auto* cover = static_cast<struct Cover*>(data);
        // Acknowledged before Paint commits, so that the commit counts as the answer to this
        // configure.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        cover->width = static_cast<std::int32_t>(width);
        cover->height = static_cast<std::int32_t>(height);
        cover->owner->Paint(*cover);
    },
    [](void* data, zwlr_layer_surface_v1*) {
        auto* cover = static_cast<struct Cover*>(data);
        cover->owner->OnCoverClosed(*cover);
    },
};

// This event closes a group: the toplevel's configure has come before it and stored the size, so
// Paint can draw at once.
const xdg_surface_listener Overlay::kShellListener = {
    [](void* data, xdg_surface* shell, std::uint32_t serial) {
        auto* cover = static_cast<struct Cover*>(data);
        xdg_surface_ack_configure(shell, serial);
        cover->owner->Paint(*cover);
    },
};

// Only stores the size; drawing waits for the xdg_surface configure that follows. The null entries
// are for events of newer xdg-shell versions, and libwayland aborts the program when an event
// meets a null entry, so binding a higher version needs them filled.
const xdg_toplevel_listener Overlay::kToplevelListener = {
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
        auto* cover = static_cast<struct Cover*>(data);
        cover->width = width;
        cover->height = height;
    },
    [](void* data, xdg_toplevel*) {
        auto* cover = static_cast<struct Cover*>(data);
        cover->owner->OnCoverClosed(*cover);
    },
    nullptr,
    nullptr,
};

}  // namespace

std::unique_ptr<TeachingCovers> ShowWaylandCovers(PointerSightings* sightings, WaylandCoverShell shell) {
    auto wayland = WaylandGlobals::Connect();
    if (!wayland) return nullptr;
    auto overlay = std::make_unique<Overlay>(std::move(wayland), sightings, shell);
    // On failure the Overlay is destroyed here, which takes down whatever covers were already
    // made.
    if (!overlay->Show()) return nullptr;
    return overlay;
}

}  // namespace klikomat
