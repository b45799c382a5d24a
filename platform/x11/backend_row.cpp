#include "platform/backend_table.h"
#include "platform/x11/desktop_input.h"
#include "platform/x11/stop_key.h"

namespace klikomat {

// XTest on an X display, under Xwayland too.
extern const BackendRow kX11BackendRow = {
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
            return "no Wayland compositor answers at WAYLAND_DISPLAY=" + facts.waylandDisplay +
                   ", so the X display DISPLAY=" + facts.x11Display + " is used through XTest.";
        }
        if (!facts.x11Display.empty()) {
            return "an X11 session (DISPLAY=" + facts.x11Display + ", no WAYLAND_DISPLAY): clicks go through XTest.";
        }
        return "neither WAYLAND_DISPLAY nor DISPLAY is set; X11 is tried as the default.";
    },
    .whenNoneSuits = nullptr,
    // The other systems' backends: there is one, Windows'.
    .whenNotOnThisSystem = [](DesktopBackend requested) -> std::string {
        return std::string("Klikomat: the ") + BackendName(requested) + " backend is Windows' own.";
    },
    .openInput = [](PointerSightings*, const StatusSink&) { return OpenX11DesktopInput(); },
    // The chooser asks no X server: whether one answers, with XTEST, is
    // learnt by connecting.
    .checkInput = CheckX11DesktopInput,
    .openDeferredWindowInput = nullptr,
    .openStopKey = OpenX11StopKey,
    .windowHoldsStopKey = true,
    // The grab tells presses and releases alike.
    .openRunKey = [](const std::string& name, bool) { return OpenX11StopKey(name); },
    .keysFrom = std::nullopt,
    .bindsKeys = nullptr,
    // XTest and the pointer grab reach X11 clients only: the window is one
    // too, under Xwayland if need be.
    .toolkitBackend = "x11",
};

}  // namespace klikomat
