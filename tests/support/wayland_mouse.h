/*
 * Moves a compositor's pointer through the wlroots virtual pointer protocol, over a connection of
 * its own. The constructor connects to the given compositor, lets the registry listener bind the
 * seat and the pointer manager, and creates the device from both. MoveTo then sends one absolute
 * motion at a time, and the destructor removes the device before it disconnects.
 */
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "tests/support/wayland_compositor.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace klikomat::testing {

// A mouse of the test's own on a wlroots compositor's seat, there as long as
// the object: with it the seat keeps its pointer while players come and go,
// so clients keep theirs, and the test can put the pointer where it wants.
class WaylandMouse {
public:
    explicit WaylandMouse(const WaylandCompositor& compositor) {
        // A name that starts with a slash is taken as the socket's full path, so this process need
        // not have joined the compositor or set XDG_RUNTIME_DIR.
        m_display = wl_display_connect((compositor.runtime() + "/" + compositor.display()).c_str());
        if (!m_display) throw std::runtime_error("no Wayland display " + compositor.display());
        wl_registry* registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(registry, &kRegistryListener, this);
        wl_display_roundtrip(m_display);
        wl_registry_destroy(registry);
        // Both were bound, if announced, during the round trip above; a compositor without the
        // protocol, such as WestonServer, ends here.
        if (!m_seat || !m_manager) throw std::runtime_error("no virtual pointer protocol");
        m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_manager, m_seat);
        // Creation is only queued until now; after this the compositor has processed it, so the
        // seat has its pointer when the constructor returns.
        wl_display_roundtrip(m_display);
    }
    ~WaylandMouse() {
        zwlr_virtual_pointer_v1_destroy(m_pointer);
        zwlr_virtual_pointer_manager_v1_destroy(m_manager);
        wl_seat_destroy(m_seat);
        wl_display_roundtrip(m_display);
        wl_display_disconnect(m_display);
    }
    WaylandMouse(const WaylandMouse&) = delete;
    WaylandMouse& operator=(const WaylandMouse&) = delete;

    // Puts the pointer on pixel x, y of a layout of this size.
    void MoveTo(int x, int y, int width, int height) {
        using namespace std::chrono;
        const auto now =
            static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        // The position goes out as a fraction of the extent: 512, 384 in 1024 by 768 is the middle
        // of the layout. The casts are to unsigned, so x and y must not be negative.
        zwlr_virtual_pointer_v1_motion_absolute(m_pointer, now, static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height));
        // The frame closes the group of pointer events that belong together, here a single motion;
        // the round trip then waits until the compositor has processed both requests.
        zwlr_virtual_pointer_v1_frame(m_pointer);
        wl_display_roundtrip(m_display);
    }

private:
    static const wl_registry_listener kRegistryListener;

    wl_display* m_display = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_virtual_pointer_manager_v1* m_manager = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
};

inline const wl_registry_listener WaylandMouse::kRegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        // data is the object given to wl_registry_add_listener in the constructor.
        auto* self = static_cast<WaylandMouse*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
            self->m_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        }
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace klikomat::testing
