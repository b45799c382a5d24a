#include "platform/backend_table.h"
#include "platform/input/pointer_permission.h"
#include "platform/portal/desktop_input.h"
#include "platform/portal/stop_key.h"
#include "platform/wayland/wayland_session.h"

namespace klikomat {

namespace {

constexpr char kRemoteDesktopPortal[] = "org.freedesktop.portal.RemoteDesktop";

}  // namespace

// The remote desktop portal (GNOME, KDE).
extern const BackendRow kPortalBackendRow = {
    .backend = DesktopBackend::Portal,
    .probeDisplay = nullptr,
    .probeService = [](SessionFacts& facts) { facts.remoteDesktopPortal = PortalRemoteDesktopVersion().has_value(); },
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
    .whenNoneSuits = nullptr,
    .whenNotOnThisSystem = nullptr,
    .openInput = [](PointerSightings*, const StatusSink& showStatus) { return OpenPortalInput(showStatus); },
    // Opening would ask the user; the chooser has seen the portal answer.
    .checkInput = nullptr,
    // The desktop asks its user at the first Start, not before the window.
    // The screen casts' cursor metadata serves the position box
    // (WindowInput::pointer).
    .openDeferredWindowInput = []() -> WindowInput {
        DeferredPortalDesktop portal = OpenDeferredPortalDesktop();
        WindowInput window;
        window.input = std::move(portal.input);
        window.permission = std::move(portal.permission);
        window.pointer = std::move(portal.pointer);
        return window;
    },
    // The desktop's GlobalShortcuts portal binds it, where it has one.
    .openStopKey = OpenPortalStopKey,
    .windowHoldsStopKey = true,
    .openRunKey = OpenPortalRunKey,
    .keysFrom = std::nullopt,
    .bindsKeys = PortalBindsShortcuts,
    .toolkitBackend = "wayland",
};

}  // namespace klikomat
