#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_tracker.h"
#include "playback/mouse_input.h"

namespace klikomat {

class DesktopInput;
class PointerSightings;

// The ways Klikomat can reach a desktop's pointer.
enum class DesktopBackend {
    X11,      // XTest on an X display
    Wlroots,  // a virtual pointer on a wlroots compositor (sway, Hyprland, river, labwc, Wayfire)
    Portal,   // the remote desktop portal (GNOME, KDE)
    Win32,    // SendInput on a Windows desktop
};

// "x11", "wlroots", "portal", "win32"; nothing for any other name. Which of
// them a system can use is the chooser's to say.
std::optional<DesktopBackend> ParseBackendName(const std::string& name);
// Inline, as the rest of what the rows use of this header, so that a row's
// library needs nothing of the chooser's.
constexpr const char* BackendName(DesktopBackend backend) {
    switch (backend) {
    case DesktopBackend::X11:
        return "x11";
    case DesktopBackend::Wlroots:
        return "wlroots";
    case DesktopBackend::Portal:
        return "portal";
    case DesktopBackend::Win32:
        return "win32";
    }
    return "?";
}
// Whether this system has the backend (backend_list.h); and their names, in
// DesktopBackend's order, as a usage message lists them: "x11, wlroots or
// portal" on Linux, "win32" on Windows. Both need no row of the table.
bool OnThisSystem(DesktopBackend backend);
std::string ThisSystemsBackendNames();

// What the session offers, as far as the choice depends on it.
struct SessionFacts {
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string x11Display;      // DISPLAY
    bool waylandReached = false;      // a compositor answered on waylandDisplay
    bool virtualPointer = false;      // it offers zwlr_virtual_pointer_manager_v1
    bool remoteDesktopPortal = false; // a remote desktop portal Klikomat can use answers
};

// Reads the environment and asks the Wayland compositor, if there is one,
// which protocols it offers; then the session bus whether the remote desktop
// portal answers, where the choice needs to know. Asks nothing when only x11
// would be used.
SessionFacts ProbeSession(std::optional<DesktopBackend> requested = std::nullopt);

// The same without the portal's answer (remoteDesktopPortal stays false).
SessionFacts ProbeDisplays(std::optional<DesktopBackend> requested = std::nullopt);
// Whether choosing a backend for these facts needs the portal's answer.
bool PortalWouldBeAsked(const SessionFacts& facts, std::optional<DesktopBackend> requested);
// Whether this program's rows make the choice for these facts themselves: no
// service would be asked, and the requested backend has a row here (or is no
// backend of this system), or, with none requested, a row suits. The player
// module hands any other session to the portal module, which has every row.
bool ChosenByTheseRows(const SessionFacts& facts, std::optional<DesktopBackend> requested);

// The backend for this session, and why; or no backend and, as the reason,
// the one sentence that tells the user what is missing.
struct BackendChoice {
    std::optional<DesktopBackend> backend;
    std::string reason;
};

// A native Wayland session gets a Wayland backend, an X11 session XTest;
// requested (--backend) overrides the choice.
BackendChoice ChooseDesktopBackend(const SessionFacts& facts, std::optional<DesktopBackend> requested);

// Opens the chosen backend's input. Throws DesktopUnavailable. The portal
// asks the user first: showStatus hears that it waits for the answer.
std::unique_ptr<DesktopInput> OpenDesktopInput(DesktopBackend backend, PointerSightings* sightings = nullptr,
                                               const std::function<void(const std::string&)>& showStatus = {});

// Throws DesktopUnavailable, as OpenDesktopInput would, when the backend's
// input cannot open; moves and presses nothing and asks no user.
void CheckDesktopInput(DesktopBackend backend);

// For the window: the chosen backend's input and, where the backend has
// them, what the user must allow at the first Start and the backend's own
// tracker of the pointer. Throws DesktopUnavailable.
struct WindowInput {
    std::unique_ptr<MouseInput> input;
    std::unique_ptr<PointerPermission> permission;
    std::unique_ptr<PointerTracker> pointer;

};
WindowInput OpenWindowInput(DesktopBackend backend, PointerSightings* sightings);

}  // namespace klikomat
