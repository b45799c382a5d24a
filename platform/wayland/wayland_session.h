#pragma once

#include <string>

#include "platform/desktop_backend.h"

// What the Wayland backends' rows read of a session.

namespace klikomat {

inline constexpr char kVirtualPointerProtocol[] = "zwlr_virtual_pointer_manager_v1";

inline std::string WaylandName(const SessionFacts& facts) {
    return "WAYLAND_DISPLAY=" + facts.waylandDisplay;
}

inline bool NativeWayland(const SessionFacts& facts) {
    return !facts.waylandDisplay.empty() && facts.waylandReached;
}

}  // namespace klikomat
