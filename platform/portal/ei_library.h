#pragma once

// libei's client library, loaded the first time a remote-desktop session
// offers an input stream, as PipeWire's is: a system without it (Debian 12
// has no libei at all) clicks through the portal's Notify* calls instead.
// Its headers are not there to build against either, so the few functions
// and constants used are declared here, as libei 1.x defines them.

#include <cstddef>
#include <cstdint>

extern "C" {
struct ei;
struct ei_event;
struct ei_seat;
struct ei_device;
struct ei_region;
struct ei_log_context;
}

namespace klikomat {

// enum ei_device_capability
enum class EiCapability : int {
    Pointer = 1 << 0,
    PointerAbsolute = 1 << 1,
    Keyboard = 1 << 2,
    Touch = 1 << 3,
    Scroll = 1 << 4,
    Button = 1 << 5,
};

// enum ei_event_type, the values a sender reads.
enum class EiEventType : int {
    Connect = 1,
    Disconnect = 2,
    SeatAdded = 3,
    SeatRemoved = 4,
    DeviceAdded = 5,
    DeviceRemoved = 6,
    DevicePaused = 7,
    DeviceResumed = 8,
};

// A scroll unit of ei_device_scroll_discrete: one wheel notch.
inline constexpr std::int32_t kEiNotch = 120;

// ei_log_handler; the priority is an enum ei_log_priority.
using EiLogHandler = void (*)(struct ei* ei, int priority, const char* message, struct ei_log_context* context);

struct EiLibrary {
    struct ei* (*newSender)(void* userData);
    struct ei* (*unref)(struct ei* ei);
    void (*configureName)(struct ei* ei, const char* name);
    void (*logSetHandler)(struct ei* ei, EiLogHandler handler);
    int (*setupBackendFd)(struct ei* ei, int fd);
    int (*getFd)(struct ei* ei);
    void (*dispatch)(struct ei* ei);
    struct ei_event* (*getEvent)(struct ei* ei);
    std::uint64_t (*now)(struct ei* ei);
    struct ei_event* (*eventUnref)(struct ei_event* event);
    int (*eventGetType)(struct ei_event* event);
    struct ei_seat* (*eventGetSeat)(struct ei_event* event);
    struct ei_device* (*eventGetDevice)(struct ei_event* event);
    // Capabilities, then a null pointer.
    void (*seatBindCapabilities)(struct ei_seat* seat, ...);
    struct ei_device* (*deviceRef)(struct ei_device* device);
    struct ei_device* (*deviceUnref)(struct ei_device* device);
    bool (*deviceHasCapability)(struct ei_device* device, int capability);
    struct ei_region* (*deviceGetRegion)(struct ei_device* device, std::size_t index);
    std::uint32_t (*regionGetX)(struct ei_region* region);
    std::uint32_t (*regionGetY)(struct ei_region* region);
    std::uint32_t (*regionGetWidth)(struct ei_region* region);
    std::uint32_t (*regionGetHeight)(struct ei_region* region);
    void (*deviceStartEmulating)(struct ei_device* device, std::uint32_t sequence);
    void (*deviceStopEmulating)(struct ei_device* device);
    void (*deviceFrame)(struct ei_device* device, std::uint64_t time);
    void (*devicePointerMotionAbsolute)(struct ei_device* device, double x, double y);
    void (*deviceButtonButton)(struct ei_device* device, std::uint32_t button, bool isPress);
    void (*deviceScrollDiscrete)(struct ei_device* device, std::int32_t x, std::int32_t y);
};

// The library, loaded once; nullptr where it is not installed or lacks a
// function.
const EiLibrary* LoadEi();

}  // namespace klikomat
