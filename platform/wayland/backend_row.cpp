/*
 * Describes the wlroots backend to the backend table as one row of flags and functions. The probe
 * connects once and records in SessionFacts whether the compositor answered and offers the virtual
 * pointer; the functions that choose or refuse the backend take only those facts, so the probe has
 * to come first. Opening the input then makes a connection of its own.
 */
#include "platform/backend_table.h"
#include "platform/wayland/desktop_input.h"
#include "platform/wayland/wayland_globals.h"
#include "platform/wayland/wayland_session.h"

namespace klikomat {

namespace {

// The compositor answers, and says which protocols it offers.
void ProbeWaylandDisplay(SessionFacts& facts) {
    if (facts.waylandDisplay.empty()) return;
    // This connection is held only for the probe; when it fails, both facts stay as they were.
    if (auto wayland = WaylandGlobals::Connect()) {
        facts.waylandReached = true;
        facts.virtualPointer = wayland->Offers(kVirtualPointerProtocol);
    }
}

}  // namespace

// A virtual pointer on a wlroots compositor (sway, Hyprland, river, labwc, Wayfire).
extern const BackendRow kWlrootsBackendRow = {
    .backend = DesktopBackend::Wlroots,
    .probeDisplay = ProbeWaylandDisplay,
    .probeService = nullptr,
    .mayNeedService = nullptr,
    .whenRequested = [](const SessionFacts& facts) -> BackendChoice {
        const std::string wayland = WaylandName(facts);
        // Checked from the outermost condition inwards, because each later fact means something
        // only when the earlier one holds: the refusal then names the first thing lacking, an
        // unset WAYLAND_DISPLAY before a failed connection, and that before a missing protocol.
        if (facts.waylandDisplay.empty()) {
            return {std::nullopt, "Klikomat: --backend wlroots needs a Wayland session, and WAYLAND_DISPLAY is not set."};
        }
        if (!facts.waylandReached) {
            return {std::nullopt, "Klikomat: cannot connect to the Wayland display " + wayland + "."};
        }
        if (!facts.virtualPointer) {
            return {std::nullopt, "Klikomat: the Wayland compositor at " + wayland + " does not offer the " +
                                      kVirtualPointerProtocol + " protocol that --backend wlroots needs."};
        }
        return {DesktopBackend::Wlroots, "--backend wlroots was given, and the compositor at " + wayland + " offers " +
                                             kVirtualPointerProtocol + "."};
    },
    .whenSuited = [](const SessionFacts& facts) -> std::optional<std::string> {
        // An empty optional says that this row does not suit the session; the text of the other
        // return is the reason why it does.
        if (!NativeWayland(facts) || !facts.virtualPointer) return std::nullopt;
        return "a native Wayland session (" + WaylandName(facts) + ") whose compositor offers " +
               kVirtualPointerProtocol + ".";
    },
    // Only a Wayland session can be one that no row suits.
    .whenNoneSuits = [](const SessionFacts& facts) -> std::string {
        const std::string wayland = WaylandName(facts);
        if (NativeWayland(facts)) {
            return "Klikomat: the Wayland compositor at " + wayland + " offers neither the " +
                   kVirtualPointerProtocol +
                   " protocol nor a remote desktop portal that Klikomat can use, so Klikomat cannot move the pointer "
                   "or press its buttons there.";
        }
        return "Klikomat: cannot connect to the Wayland display " + wayland + ".";
    },
    .whenNotOnThisSystem = nullptr,
    .openInput = [](PointerSightings* sightings, const StatusSink&) { return OpenWlrootsDesktopInput(sightings); },
    // The chooser has connected and seen the protocol.
    .checkInput = nullptr,
    .openDeferredWindowInput = nullptr,
    .openStopKey = nullptr,
    .windowHoldsStopKey = false,
    .openRunKey = nullptr,
    // Hyprland's portal binds shortcuts; sway's has none, and says so.
    .keysFrom = DesktopBackend::Portal,
    .bindsKeys = nullptr,
    .toolkitBackend = "wayland",
};

}  // namespace klikomat
