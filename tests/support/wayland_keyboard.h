/*
 * Sends key events to a compositor through the virtual keyboard protocol, over a connection of its
 * own. The constructor connects to the display the process environment names, so that must be set
 * first (WaylandCompositor::Join does it), finds the seat and manager through the registry
 * listener, and hands over a keymap. Press and Release then go through Send, one round trip per
 * event.
 */
#pragma once

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace klikomat::testing {

// A keyboard of the test's own on the compositor's seat (headless outputs
// come with none), typing evdev key codes on a US layout.
class WaylandKeyboard {
public:
    WaylandKeyboard() {
        m_display = wl_display_connect(nullptr);
        if (!m_display) throw std::runtime_error("no Wayland display");
        wl_registry* registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(registry, &kRegistryListener, this);
        // The globals are announced during this round trip, so the listener has filled m_seat and
        // m_manager before they are tested below.
        wl_display_roundtrip(m_display);
        wl_registry_destroy(registry);
        if (!m_seat || !m_manager) throw std::runtime_error("no virtual keyboard protocol");
        m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_seat);

        static const char kKeymap[] =
            "xkb_keymap {\n"
            "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
            "  xkb_types { include \"complete\" };\n"
            "  xkb_compat { include \"complete\" };\n"
            "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
            "};\n";
        // The protocol takes the keymap as a file descriptor and a size. sizeof counts the closing
        // NUL, so the size sent below matches the bytes written here.
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (write(fd, kKeymap, sizeof kKeymap) != static_cast<ssize_t>(sizeof kKeymap)) {
            throw std::runtime_error("keymap");
        }
        // A key sent before any keymap is a protocol error, so this belongs in the constructor.
        // The request keeps its own duplicate of fd, which is why fd can be closed at once.
        zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, sizeof kKeymap);
        close(fd);
        wl_display_roundtrip(m_display);
    }
    ~WaylandKeyboard() {
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
        if (m_manager) zwp_virtual_keyboard_manager_v1_destroy(m_manager);
        if (m_seat) wl_seat_destroy(m_seat);
        // Flushes the queued destroy requests before the connection closes.
        wl_display_roundtrip(m_display);
        wl_display_disconnect(m_display);
    }
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // Presses and releases one key (an evdev code: 1 is Esc).
    void Type(std::uint32_t key) {
        Press(key);
        Release(key);
    }
    void Press(std::uint32_t key) { Send(key, WL_KEYBOARD_KEY_STATE_PRESSED); }
    void Release(std::uint32_t key) { Send(key, WL_KEYBOARD_KEY_STATE_RELEASED); }

private:
    // The request is only queued until the round trip flushes it and waits for the compositor to
    // process it; Type(1) thus makes two, press before release.
    void Send(std::uint32_t key, std::uint32_t state) {
        zwp_virtual_keyboard_v1_key(m_keyboard, Now(), key, state);
        wl_display_roundtrip(m_display);
    }

    // The cast keeps the low 32 bits of the milliseconds, so the value wraps about every 49.7
    // days.
    static std::uint32_t Now() {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    static const wl_registry_listener kRegistryListener;

    wl_display* m_display = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
};

inline const wl_registry_listener WaylandKeyboard::kRegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto* self = static_cast<WaylandKeyboard*>(data);
        // The first seat announced is kept; later ones are passed over.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
            self->m_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace klikomat::testing
