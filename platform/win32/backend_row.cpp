#include "platform/backend_table.h"
#include "platform/win32/desktop_input.h"
#include "platform/win32/stop_key.h"

namespace klikomat {

// Windows has one way to the pointer: SendInput on the session's own desktop.
extern const BackendRow kWin32BackendRow = {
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
    // Every session suits; the table's own sentence serves the case.
    .whenNoneSuits = nullptr,
    .whenNotOnThisSystem = [](DesktopBackend requested) -> std::string {
        return std::string("Klikomat: --backend ") + BackendName(requested) +
               " is not available on Windows, where clicks go through SendInput.";
    },
    .openInput = [](PointerSightings*, const StatusSink&) { return OpenWin32DesktopInput(); },
    .checkInput = nullptr,
    .openDeferredWindowInput = nullptr,
    // The stop key is a system-wide hot key.
    .openStopKey = OpenWin32StopKey,
    .windowHoldsStopKey = true,
    // A start/stop key is a hot key too; a hold key, whose releases count,
    // and a mouse button are watched through the low-level hooks.
    .openRunKey = OpenWin32RunKey,
    .keysFrom = std::nullopt,
    .bindsKeys = nullptr,
    .toolkitBackend = nullptr,
};

}  // namespace klikomat
