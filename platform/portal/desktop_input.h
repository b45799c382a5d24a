#pragma once

// The desktop through the remote-desktop portal, for Wayland sessions whose
// compositor offers no virtual pointer of its own (GNOME, KDE).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/desktop_input.h"
#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_tracker.h"
#include "playback/mouse_input.h"

namespace klikomat {

inline constexpr char kPermissionRefusedText[] =
    "Klikomat: the desktop refused Klikomat permission to control the pointer, so nothing was played.";
inline constexpr char kPointerNotGrantedText[] =
    "Klikomat: the desktop shared the screen but not the pointer; allow remote interaction to let Klikomat click.";

// The remote-desktop portal's interface version, or nothing when no portal
// answers on the session bus. Asks the user nothing.
std::optional<std::uint32_t> PortalRemoteDesktopVersion();

// One remote-desktop session, opened once for the whole process.
struct PortalDesktop {
    std::unique_ptr<MouseInput> input;
    // The pointer as the monitors' screen casts report it.
    std::unique_ptr<PointerTracker> pointer;
};

// Opens the session: the desktop asks the user for permission (unless a
// restore token saved by an earlier run answers for them) and this waits for
// the answer; showStatus gets kWaitingForPermissionText first where the
// desktop shows its question (see PortalSession). Throws
// DesktopUnavailable with the message for the user when no portal answers,
// the user refuses, or the pointer is not part of what was granted.
PortalDesktop OpenPortalDesktop(const std::function<void(const std::string&)>& showStatus);

// The same session opened at the first Ask instead of at once, for the
// window, which asks at its first Start. Until the user allows it the input
// presses nothing and knows no screen (0 x 0), and the tracker knows no
// position; read the screen size again once it is granted.
struct DeferredPortalDesktop {
    std::unique_ptr<MouseInput> input;
    std::unique_ptr<PointerTracker> pointer;
    std::unique_ptr<PointerPermission> permission;
};
DeferredPortalDesktop OpenDeferredPortalDesktop();

// The input alone, for a caller that shows no pointer position.
std::unique_ptr<DesktopInput> OpenPortalInput(const std::function<void(const std::string&)>& showStatus);

}  // namespace klikomat
