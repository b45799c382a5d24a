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
#define KLIKOMAT_EI_SYM(ret, member, symbol, params) ret(*member) params;
#include "platform/portal/ei_symbols.h"
#undef KLIKOMAT_EI_SYM
};

// The library, loaded once; nullptr where it is not installed or lacks a
// function.
const EiLibrary* LoadEi();

}  // namespace klikomat
