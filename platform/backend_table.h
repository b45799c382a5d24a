#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/desktop_backend.h"

namespace klikomat {

class DesktopInput;
class PointerSightings;
class StopKey;

using StatusSink = std::function<void(const std::string&)>;

// One way to reach a desktop's pointer: whether the session offers it, and
// what it provides. Each backend's folder defines its row (backend_row.cpp)
// and the window's part of it (window_row.cpp, see window_desktop.h); the
// chooser, the player and the toolkit's environment read these rows; nothing
// else asks which backend it has.
struct BackendRow {
    DesktopBackend backend;

    // Learns what this backend's choice depends on, asking only the display
    // (nullptr where the environment tells enough).
    void (*probeDisplay)(SessionFacts& facts);
    // Asks the service this backend needs (a portal on the session bus),
    // which may start it: only when choosing needs the answer.
    void (*probeService)(SessionFacts& facts);
    // Whether the service may be what this session needs, before it is asked.
    bool (*mayNeedService)(const SessionFacts& facts);

    // --backend NAME: the backend and why, or no backend and the sentence
    // that tells the user what is missing.
    BackendChoice (*whenRequested)(const SessionFacts& facts);
    // No --backend: why this backend suits the session, or nothing when it
    // does not. The rows are asked in order; the first that suits is chosen.
    std::optional<std::string> (*whenSuited)(const SessionFacts& facts);
    // The sentence for a session that no row suits, and for a requested
    // backend of another system; the first row that has one says it.
    std::string (*whenNoneSuits)(const SessionFacts& facts);
    std::string (*whenNotOnThisSystem)(DesktopBackend requested);

    // The desktop's pointer and buttons. Throws DesktopUnavailable. The
    // portal asks the user first and tells showStatus that it waits.
    std::unique_ptr<DesktopInput> (*openInput)(PointerSightings* sightings, const StatusSink& showStatus);
    // Throws DesktopUnavailable, as openInput would, when the input cannot
    // open; moves and presses nothing and asks no one (--backend-info).
    // nullptr where the choice has already learnt all that opening needs.
    void (*checkInput)();
    // The window's input, for a backend that asks its user at the first
    // Start instead of at once; nullptr where openInput serves.
    WindowInput (*openDeferredWindowInput)();
    // The stop key of a run (see StopKey); nullptr on backends where
    // Klikomat --stop, bound to a key of the desktop, does it. The window
    // holds it too where windowHoldsStopKey.
    std::unique_ptr<StopKey> (*openStopKey)(const std::string& name);
    bool windowHoldsStopKey;
    // The player's start/stop and hold keys (OpenRunKey); nullptr where
    // Klikomat --toggle, --pause and --resume, bound to keys of the
    // desktop, do it. releases: whether the key's releases count (a hold
    // key's), where the desktop tells them another way.
    std::unique_ptr<StopKey> (*openRunKey)(const std::string& name, bool releases);
    // Where the desktop grabs no key for this backend but its session's
    // shortcuts service may bind them (Hyprland's portal): the backend whose
    // keys serve, where this program has its row; nothing elsewhere.
    std::optional<DesktopBackend> keysFrom;
    // Whether the session's desktop binds the keys opened here, asking its
    // service (nullptr: wherever the keys open), for a row whose keys serve
    // another's.
    bool (*bindsKeys)();

    // The window toolkit's own backend for it (GDK_BACKEND); nullptr where
    // the system has one only.
    const char* toolkitBackend;
};

// This program's rows of this system's backends (backend_list.h), in the
// order a session without --backend tries them. The player module's table
// holds the rows that the display's libraries reach; every other program's
// holds them all.
std::span<const BackendRow* const> BackendTable();
// The row of backend; nullptr where this program has no such row.
const BackendRow* FindBackendRow(DesktopBackend backend);

// The sentence for a session that no row suits, and for a requested backend
// that this system does not have.
std::string NoBackendSuits(const SessionFacts& facts);
std::string BackendNotOnThisSystem(DesktopBackend requested);

}  // namespace klikomat
