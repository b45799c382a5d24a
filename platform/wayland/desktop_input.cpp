#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/input/linux_buttons.h"
#include "platform/input/pointer_sightings.h"
#include "platform/wayland/desktop_input.h"
#include "platform/wayland/pointer_probe.h"
#include "platform/wayland/wayland_globals.h"
#include "playback/pointer_operations.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace klikomat {

namespace {

// How far one wheel notch scrolls, as a mouse wheel reports it.
constexpr int kScrollPerNotch = 15;

std::uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The pointer and buttons of a wlroots compositor's seat, driven through one
// virtual pointer device that lives as long as this object: creating and
// destroying devices makes the seat drop and regain its pointer, and every
// client with it.
class WlrootsDesktopInput final : public DesktopInput, private PointerDevice {
public:
    WlrootsDesktopInput(std::unique_ptr<WaylandGlobals> wayland, PointerSightings* sightings)
        : m_wayland(std::move(wayland)), m_sightings(sightings) {
        m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_wayland->virtualPointerManager,
                                                                           m_wayland->seat);
        m_wayland->Roundtrip();
    }
    ~WlrootsDesktopInput() override {
        zwlr_virtual_pointer_v1_destroy(m_pointer);
        m_wayland->Roundtrip();
    }
    WlrootsDesktopInput(const WlrootsDesktopInput&) = delete;
    WlrootsDesktopInput& operator=(const WlrootsDesktopInput&) = delete;

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t) override {
        // Outputs come and go: the layout is read afresh before each move.
        if (!m_wayland->DispatchWaiting()) ReportLostConnection();
        DecodeMouseEvent(flags, dx, dy, data, *this);
        // Sent now, so a burst reaches the compositor in its order and with its pauses.
        wl_display_flush(m_wayland->display());
    }

    void Sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // A Wayland client learns the pointer's place only over its own surfaces:
    // this is where it was last seen or put.
    ScreenPoint GetCursorPos() override {
        if (m_sightings) {
            if (const auto seen = m_sightings->Position()) return *seen;
        }
        return m_cursor;
    }

    // The pointer may have gone anywhere since it was last seen or put: found
    // afresh, or where it was last known when it cannot be.
    ScreenPoint PointerNow() override {
        if (!m_wayland->DispatchWaiting()) return GetCursorPos();
        if (const auto found = SightPointer(*m_wayland)) {
            m_cursor = *found;
            if (m_sightings) m_sightings->Saw(m_cursor);
            // sway gives the pointer back to what lies under it only when the
            // pointer moves: a move by nothing, so that a press that follows
            // reaches it.
            zwlr_virtual_pointer_v1_motion(m_pointer, NowMs(), 0, 0);
            zwlr_virtual_pointer_v1_frame(m_pointer);
            m_wayland->Roundtrip();
        }
        return GetCursorPos();
    }

    // The layout as it is now: what the compositor has said of its outputs
    // is read first.
    ScreenSize GetScreenSize() override {
        m_wayland->CatchUpWithOutputs();
        const OutputBox layout = m_wayland->Layout();
        return {layout.width, layout.height};
    }

    int ConnectionDescriptor() const override { return wl_display_get_fd(m_wayland->display()); }

    bool DisplayStillThere() override { return m_wayland->DispatchWaiting(); }

private:
    ScreenSize PointerExtent() override { return GetScreenSize(); }

    void MoveTo(ScreenPoint pixel, ScreenSize size) override {
        // No output yet: nowhere to put the pointer.
        if (size.width <= 0 || size.height <= 0) return;
        // The compositor takes a fraction of the layout: pixel p of an extent
        // of w lands on p exactly. Off the layout, the nearest edge, as an X
        // server clamps.
        const std::int32_t x = std::clamp(pixel.x, 0, size.width - 1);
        const std::int32_t y = std::clamp(pixel.y, 0, size.height - 1);
        zwlr_virtual_pointer_v1_motion_absolute(m_pointer, NowMs(), static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(size.width),
                                                static_cast<std::uint32_t>(size.height));
        zwlr_virtual_pointer_v1_frame(m_pointer);
        m_cursor = {x, y};
        if (m_sightings) m_sightings->Saw(m_cursor);
    }

    void MoveBy(std::int32_t dx, std::int32_t dy) override {
        zwlr_virtual_pointer_v1_motion(m_pointer, NowMs(), wl_fixed_from_int(dx), wl_fixed_from_int(dy));
        zwlr_virtual_pointer_v1_frame(m_pointer);
        // Where a relative move ends (at an edge, say) is the compositor's to say.
        if (m_sightings) m_sightings->Lost();
    }

    // Each button in a frame of its own, as a real mouse reports them.
    void Press(MouseButton button) override { Button(EvdevButtonOf(button), WL_POINTER_BUTTON_STATE_PRESSED); }
    void Release(MouseButton button) override { Button(EvdevButtonOf(button), WL_POINTER_BUTTON_STATE_RELEASED); }

    // A wheel's notches, with their length, in one frame per axis.
    void Scroll(std::int32_t verticalNotches, std::int32_t horizontalNotches) override {
        Axis(WL_POINTER_AXIS_VERTICAL_SCROLL, verticalNotches);
        Axis(WL_POINTER_AXIS_HORIZONTAL_SCROLL, horizontalNotches);
    }

    void Axis(wl_pointer_axis axis, std::int32_t notches) {
        if (notches == 0) return;
        zwlr_virtual_pointer_v1_axis_source(m_pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(m_pointer, NowMs(), axis, wl_fixed_from_int(kScrollPerNotch * notches),
                                              notches);
        zwlr_virtual_pointer_v1_frame(m_pointer);
    }

    void Button(std::uint32_t button, wl_pointer_button_state state) {
        zwlr_virtual_pointer_v1_button(m_pointer, NowMs(), button, state);
        zwlr_virtual_pointer_v1_frame(m_pointer);
    }

    void ReportLostConnection() {
        if (m_reported) return;
        m_reported = true;
        std::cerr << "Klikomat: the connection to the Wayland compositor was lost; clicks go nowhere.\n";
    }

    std::unique_ptr<WaylandGlobals> m_wayland;
    PointerSightings* m_sightings;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
    ScreenPoint m_cursor;
    bool m_reported = false;
};

}  // namespace

std::unique_ptr<DesktopInput> OpenWlrootsDesktopInput(PointerSightings* sightings) {
    auto wayland = WaylandGlobals::Connect();
    if (!wayland) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        throw DesktopUnavailable(std::string("Klikomat: cannot connect to the Wayland display ") +
                                 (name != nullptr && *name != '\0' ? name : "(WAYLAND_DISPLAY is not set)"));
    }
    if (!wayland->virtualPointerManager) {
        throw DesktopUnavailable(
            "Klikomat: the Wayland compositor does not offer the zwlr_virtual_pointer_manager_v1 protocol, which "
            "Klikomat needs to press mouse buttons");
    }
    return std::make_unique<WlrootsDesktopInput>(std::move(wayland), sightings);
}

}  // namespace klikomat
