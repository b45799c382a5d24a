#include "platform/backend_table.h"

#include "platform/input/desktop_input.h"
#include "platform/keys/stop_key.h"

#ifndef _WIN32
#include "platform/portal/desktop_input.h"
#include "platform/wayland/wayland_globals.h"
#endif

namespace klikomat {

namespace {

#ifdef _WIN32

// Windows has one way to the pointer: SendInput on the session's own desktop.
const BackendRow kBackends[] = {
    {
        .backend = DesktopBackend::Win32,
        .probeDisplay = nullptr,
        .probeService = nullptr,
        .mayNeedService = nullptr,
        .whenRequested = [](const SessionFacts&) -> BackendChoice {
            return {DesktopBackend::Win32, "a Windows desktop: clicks go through SendInput."};
        },
        .whenSuited = [](const SessionFacts&) -> std::optional<std::string> {
            return "a Windows desktop: clicks go through SendInput.";
        },
        .openInput = [](PointerSightings*, const StatusSink&) { return OpenWin32DesktopInput(); },
        .checkInput = nullptr,
        .openDeferredWindowInput = nullptr,
        // A cover over every monitor takes the teaching click, and
        // GetCursorPos, asked at every tick through the input, serves the
        // position box.
        .teacher = PositionTeaching::Cover,
        .pointer = PointerFollowing::CursorQuery,
        // The stop key is a system-wide hot key.
        .openStopKey = OpenWin32StopKey,
        .windowHoldsStopKey = true,
        .toolkitBackend = nullptr,
    },
};

}  // namespace

std::string NoBackendSuits(const SessionFacts&) {
    return "Klikomat: no way to reach the pointer was found.";
}

std::string BackendNotOnThisSystem(DesktopBackend requested) {
    return std::string("Klikomat: --backend ") + BackendName(requested) +
           " is not available on Windows, where clicks go through SendInput.";
}

#else

constexpr char kVirtualPointerProtocol[] = "zwlr_virtual_pointer_manager_v1";
constexpr char kRemoteDesktopPortal[] = "org.freedesktop.portal.RemoteDesktop";

std::string WaylandName(const SessionFacts& facts) {
    return "WAYLAND_DISPLAY=" + facts.waylandDisplay;
}

bool NativeWayland(const SessionFacts& facts) {
    return !facts.waylandDisplay.empty() && facts.waylandReached;
}

// The compositor answers, and says which protocols it offers.
void ProbeWaylandDisplay(SessionFacts& facts) {
    if (facts.waylandDisplay.empty()) return;
    if (auto wayland = WaylandGlobals::Connect()) {
        facts.waylandReached = true;
        facts.virtualPointer = wayland->Offers(kVirtualPointerProtocol);
    }
}

const BackendRow kBackends[] = {
    {
        // A virtual pointer on a wlroots compositor (sway, Hyprland, river, labwc, Wayfire).
        .backend = DesktopBackend::Wlroots,
        .probeDisplay = ProbeWaylandDisplay,
        .probeService = nullptr,
        .mayNeedService = nullptr,
        .whenRequested = [](const SessionFacts& facts) -> BackendChoice {
            const std::string wayland = WaylandName(facts);
            if (facts.waylandDisplay.empty()) {
                return {std::nullopt,
                        "Klikomat: --backend wlroots needs a Wayland session, and WAYLAND_DISPLAY is not set."};
            }
            if (!facts.waylandReached) {
                return {std::nullopt, "Klikomat: cannot connect to the Wayland display " + wayland + "."};
            }
            if (!facts.virtualPointer) {
                return {std::nullopt, "Klikomat: the Wayland compositor at " + wayland + " does not offer the " +
                                          kVirtualPointerProtocol + " protocol that --backend wlroots needs."};
            }
            return {DesktopBackend::Wlroots, "--backend wlroots was given, and the compositor at " + wayland +
                                                 " offers " + kVirtualPointerProtocol + "."};
        },
        .whenSuited = [](const SessionFacts& facts) -> std::optional<std::string> {
            if (!NativeWayland(facts) || !facts.virtualPointer) return std::nullopt;
            return "a native Wayland session (" + WaylandName(facts) + ") whose compositor offers " +
                   kVirtualPointerProtocol + ".";
        },
        .openInput = [](PointerSightings* sightings, const StatusSink&) { return OpenWlrootsDesktopInput(sightings); },
        // The chooser has connected and seen the protocol.
        .checkInput = nullptr,
        .openDeferredWindowInput = nullptr,
        // See-through surfaces over every output catch the teaching press;
        // they and the input's own moves tell where the pointer is.
        .teacher = PositionTeaching::Overlay,
        .pointer = PointerFollowing::Sightings,
        .openStopKey = nullptr,
        .windowHoldsStopKey = false,
        .toolkitBackend = "wayland",
    },
    {
        // The remote desktop portal (GNOME, KDE).
        .backend = DesktopBackend::Portal,
        .probeDisplay = nullptr,
        .probeService =
            [](SessionFacts& facts) { facts.remoteDesktopPortal = PortalRemoteDesktopVersion().has_value(); },
        .mayNeedService = NativeWayland,
        .whenRequested = [](const SessionFacts& facts) -> BackendChoice {
            if (!facts.remoteDesktopPortal) {
                return {std::nullopt, std::string("Klikomat: --backend portal needs the remote desktop portal (") +
                                          kRemoteDesktopPortal + "), and none answers on the session bus."};
            }
            return {DesktopBackend::Portal,
                    "--backend portal was given, and the remote desktop portal answers on the session bus."};
        },
        .whenSuited = [](const SessionFacts& facts) -> std::optional<std::string> {
            if (!NativeWayland(facts) || !facts.remoteDesktopPortal) return std::nullopt;
            return "a native Wayland session (" + WaylandName(facts) + ") with the remote desktop portal.";
        },
        .openInput = [](PointerSightings*, const StatusSink& showStatus) { return OpenPortalInput(showStatus); },
        // Opening would ask the user; the chooser has seen the portal answer.
        .checkInput = nullptr,
        // The desktop asks its user at the first Start, not before the window.
        .openDeferredWindowInput = []() -> WindowInput {
            DeferredPortalDesktop portal = OpenDeferredPortalDesktop();
            WindowInput window;
            window.input = std::move(portal.input);
            window.permission = std::move(portal.permission);
            window.pointer = std::move(portal.pointer);
            return window;
        },
        // The screen casts' cursor metadata serves the position box
        // (WindowInput::pointer).
        .teacher = PositionTeaching::Overlay,
        .pointer = PointerFollowing::BackendTracker,
        // The desktop's GlobalShortcuts portal binds it, where it has one.
        .openStopKey = OpenPortalStopKey,
        .windowHoldsStopKey = true,
        .toolkitBackend = "wayland",
    },
    {
        // XTest on an X display, under Xwayland too.
        .backend = DesktopBackend::X11,
        .probeDisplay = nullptr,
        .probeService = nullptr,
        .mayNeedService = nullptr,
        .whenRequested = [](const SessionFacts& facts) -> BackendChoice {
            return {DesktopBackend::X11, !facts.waylandDisplay.empty()
                                             ? "--backend x11 was given: clicks go through XTest and reach only "
                                               "the programs that run under Xwayland."
                                             : "--backend x11 was given: clicks go through XTest."};
        },
        .whenSuited = [](const SessionFacts& facts) -> std::optional<std::string> {
            if (facts.waylandReached) return std::nullopt;
            if (!facts.waylandDisplay.empty()) {
                if (facts.x11Display.empty()) return std::nullopt;
                return "no Wayland compositor answers at " + WaylandName(facts) + ", so the X display DISPLAY=" +
                       facts.x11Display + " is used through XTest.";
            }
            if (!facts.x11Display.empty()) {
                return "an X11 session (DISPLAY=" + facts.x11Display + ", no WAYLAND_DISPLAY): clicks go through XTest.";
            }
            return "neither WAYLAND_DISPLAY nor DISPLAY is set; X11 is tried as the default.";
        },
        .openInput = [](PointerSightings*, const StatusSink&) { return OpenX11DesktopInput(); },
        // The chooser asks no X server: whether one answers, with XTEST, is
        // learnt by connecting.
        .checkInput = CheckX11DesktopInput,
        .openDeferredWindowInput = nullptr,
        // The window grabs the pointer to teach; XInput 2 raw motion wakes
        // the position box.
        .teacher = PositionTeaching::PointerGrab,
        .pointer = PointerFollowing::RawMotion,
        .openStopKey = OpenX11StopKey,
        .windowHoldsStopKey = true,
        // XTest and the pointer grab reach X11 clients only: the window is
        // one too, under Xwayland if need be.
        .toolkitBackend = "x11",
    },
};

}  // namespace

std::string NoBackendSuits(const SessionFacts& facts) {
    const std::string wayland = WaylandName(facts);
    if (NativeWayland(facts)) {
        return "Klikomat: the Wayland compositor at " + wayland + " offers neither the " + kVirtualPointerProtocol +
               " protocol nor a remote desktop portal that Klikomat can use, so Klikomat cannot move the pointer or "
               "press its buttons there.";
    }
    return "Klikomat: cannot connect to the Wayland display " + wayland + ".";
}

std::string BackendNotOnThisSystem(DesktopBackend requested) {
    return std::string("Klikomat: the ") + BackendName(requested) + " backend is Windows' own.";
}

#endif

std::span<const BackendRow> BackendTable() {
    return kBackends;
}

const BackendRow* FindBackendRow(DesktopBackend backend) {
    for (const BackendRow& row : kBackends) {
        if (row.backend == backend) return &row;
    }
    return nullptr;
}

}  // namespace klikomat
