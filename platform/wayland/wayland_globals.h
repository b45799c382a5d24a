#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "playback/mouse_input.h"

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace klikomat {

// One output's place in the layout, in logical coordinates (an output with a
// scale factor of 2 and 2048 pixels across is 1024 wide here).
struct OutputBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A connection of our own to the Wayland compositor with the globals Klikomat
// uses, and every output's place in the layout kept current. Single-threaded:
// only the thread that uses it reads its events.
class WaylandGlobals {
public:
    struct Output {
        std::uint32_t name = 0;  // the registry's name of the global
        wl_output* output = nullptr;
        zxdg_output_v1* xdgOutput = nullptr;
        // wl_output's own report, used when xdg-output is not offered.
        std::int32_t geometryX = 0, geometryY = 0, modeWidth = 0, modeHeight = 0, scale = 1;
        OutputBox logical;  // from xdg-output
        bool haveLogical = false;
        OutputBox Box() const;
    };

    // Connects to the display named (WAYLAND_DISPLAY when empty) and reads the
    // globals and the outputs' places; nullptr when no compositor answers.
    static std::unique_ptr<WaylandGlobals> Connect(const std::string& name = {});
    ~WaylandGlobals();
    WaylandGlobals(const WaylandGlobals&) = delete;
    WaylandGlobals& operator=(const WaylandGlobals&) = delete;

    wl_display* display() const { return m_display; }
    int Descriptor() const;
    // Whether the compositor offers a global of this interface name.
    bool Offers(const std::string& interface) const;

    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    std::uint32_t seatCapabilities = 0;  // WL_SEAT_CAPABILITY_* of the seat
    zwlr_virtual_pointer_manager_v1* virtualPointerManager = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;

    // The bounding box of every output: the layout Klikomat's positions are
    // measured in, from its top-left corner. Empty with no output.
    OutputBox Layout() const;
    // The output whose box holds the layout point, or nullptr.
    const Output* OutputAt(ScreenPoint layoutPoint) const;

    // Reads and handles whatever the compositor has sent, without waiting;
    // false once the connection has failed.
    bool DispatchWaiting();
    // Sends everything and waits until the compositor has handled it.
    bool Roundtrip();
    // Reads what the compositor has sent, and waits for the description of
    // an output that came meanwhile: the layout is then as the compositor
    // has it. False once the connection has failed.
    bool CatchUpWithOutputs();
    bool Failed() const;

    // The registry's announcements.
    void OnGlobalFor(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void OnGlobalRemoveFor(std::uint32_t name);

private:
    WaylandGlobals() = default;
    void AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    void WatchXdgOutput(Output& output);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    std::vector<std::string> m_offered;
    bool m_outputAdded = false;  // since the last CatchUpWithOutputs
};

}  // namespace klikomat
