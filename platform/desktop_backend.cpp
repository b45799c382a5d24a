/*
 * Picks the way to reach the desktop's pointer and opens it by walking the rows of BackendTable().
 * ProbeDisplays fills a SessionFacts, ProbeSession adds a service's answer where the choice
 * depends on it, and ChooseDesktopBackend turns the facts into a backend with a reason. The Open
 * and Check functions then look up the chosen backend's row and call through its function
 * pointers, several of which may be null. Row order matters: with no backend requested, the first
 * row that suits wins.
 */
#include "platform/desktop_backend.h"

#include <cstdlib>

#include "platform/backend_table.h"
#include "platform/input/desktop_input.h"
#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_sightings.h"
#include "platform/input/pointer_tracker.h"
#include "platform/keys/stop_key.h"

namespace klikomat {

namespace {

// An unset variable and one set to nothing both come back as an empty string, so the facts can't
// tell them apart.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

SessionFacts ProbeDisplays(std::optional<DesktopBackend> requested) {
    SessionFacts facts;
    facts.waylandDisplay = Environment("WAYLAND_DISPLAY");
    facts.x11Display = Environment("DISPLAY");
    // A requested backend that needs no display asks none.
    const BackendRow* requestedRow = requested ? FindBackendRow(*requested) : nullptr;
    // A requested backend without a row here doesn't return early: the displays are still probed,
    // as if nothing had been requested.
    if (requestedRow != nullptr && requestedRow->probeDisplay == nullptr) return facts;
    for (const BackendRow* row : BackendTable()) {
        if (row->probeDisplay != nullptr) row->probeDisplay(facts);
    }
    return facts;
}

// A service is asked only where it would be used: asking may start it.
bool PortalWouldBeAsked(const SessionFacts& facts, std::optional<DesktopBackend> requested) {
    // A request settles it by its own row alone; the facts aren't looked at.
    if (requested) {
        const BackendRow* row = FindBackendRow(*requested);
        return row != nullptr && row->probeService != nullptr;
    }
    // Follows the same order as ChooseDesktopBackend. A row that suits on the display facts ends
    // the search, so a service row further down is never asked; a service row reached earlier
    // counts only if its mayNeedService says so.
    for (const BackendRow* row : BackendTable()) {
        if (row->probeService != nullptr && row->mayNeedService(facts)) return true;
        if (row->whenSuited(facts)) return false;
    }
    return false;
}

bool ChosenByTheseRows(const SessionFacts& facts, std::optional<DesktopBackend> requested) {
    if (PortalWouldBeAsked(facts, requested)) return false;
    // A backend that this system lacks altogether also gives true, since ChooseDesktopBackend can
    // refuse it without any row. One that the system has but this table lacks gives false.
    if (requested) return FindBackendRow(*requested) != nullptr || !OnThisSystem(*requested);
    for (const BackendRow* row : BackendTable()) {
        if (row->whenSuited(facts)) return true;
    }
    return false;
}

SessionFacts ProbeSession(std::optional<DesktopBackend> requested) {
    SessionFacts facts = ProbeDisplays(requested);
    // The display facts must be complete before this test, because the rows' mayNeedService and
    // whenSuited read them.
    if (!PortalWouldBeAsked(facts, requested)) return facts;
    for (const BackendRow* row : BackendTable()) {
        // With a request, only that backend's row may ask its service; otherwise every row with a
        // probe adds its answer to the same facts.
        if (row->probeService != nullptr && (!requested || row->backend == *requested)) row->probeService(facts);
    }
    return facts;
}

BackendChoice ChooseDesktopBackend(const SessionFacts& facts, std::optional<DesktopBackend> requested) {
    if (requested) {
        const BackendRow* row = FindBackendRow(*requested);
        if (row == nullptr) return {std::nullopt, BackendNotOnThisSystem(*requested)};
        return row->whenRequested(facts);
    }
    for (const BackendRow* row : BackendTable()) {
        // whenSuited returns the reason itself, and having a value is what counts as suiting. The
        // text is moved into the result, and later rows are not consulted.
        if (std::optional<std::string> why = row->whenSuited(facts)) return {row->backend, std::move(*why)};
    }
    return {std::nullopt, NoBackendSuits(facts)};
}

std::unique_ptr<DesktopInput> OpenDesktopInput(DesktopBackend backend, PointerSightings* sightings,
                                               const std::function<void(const std::string&)>& showStatus) {
    const BackendRow* row = FindBackendRow(backend);
    if (row == nullptr) throw DesktopUnavailable(BackendNotOnThisSystem(backend));
    // An empty showStatus is replaced by a function that does nothing, so a row can call what it
    // gets without testing it.
    return row->openInput(sightings, showStatus ? showStatus : [](const std::string&) {});
}

void CheckDesktopInput(DesktopBackend backend) {
    const BackendRow* row = FindBackendRow(backend);
    if (row == nullptr) throw DesktopUnavailable(BackendNotOnThisSystem(backend));
    // A row without checkInput passes: no exception here means only that the row exists and its
    // check, if it has one, did not throw.
    if (row->checkInput != nullptr) row->checkInput();
}

// Probes, chooses and opens in one go with no request. When no backend suits, the choice's reason
// becomes the exception's message.
std::unique_ptr<DesktopInput> OpenDesktopInput() {
    const BackendChoice choice = ChooseDesktopBackend(ProbeSession(), std::nullopt);
    if (!choice.backend) throw DesktopUnavailable(choice.reason);
    return OpenDesktopInput(*choice.backend);
}

WindowInput OpenWindowInput(DesktopBackend backend, PointerSightings* sightings) {
    const BackendRow* row = FindBackendRow(backend);
    // A row with a deferred opener supplies the whole WindowInput and is not given sightings. For
    // the others only input is filled, and permission and pointer stay null. A missing row falls
    // through to OpenDesktopInput, which throws.
    if (row != nullptr && row->openDeferredWindowInput != nullptr) return row->openDeferredWindowInput();
    WindowInput window;
    window.input = OpenDesktopInput(backend, sightings);
    return window;
}

namespace {

// The row whose keys serve a backend: its own, or the one it takes them
// from where this program has that row; nullptr where none does.
const BackendRow* KeysRow(DesktopBackend backend) {
    const BackendRow* row = FindBackendRow(backend);
    // Covers two cases: a null row is passed on as null, and a row without keysFrom serves its own
    // keys.
    if (row == nullptr || !row->keysFrom) return row;
    return FindBackendRow(*row->keysFrom);
}

}  // namespace

bool HasStopKey(DesktopBackend backend) {
    const BackendRow* row = KeysRow(backend);
    return row != nullptr && row->windowHoldsStopKey;
}

bool HasRunKeys(DesktopBackend backend) {
    const BackendRow* row = KeysRow(backend);
    if (row == nullptr || row->openRunKey == nullptr) return false;
    // A backend's own row needs no further test. A borrowed row is asked through bindsKeys whether
    // it can bind keys, and one without that function counts as able to.
    return row->backend == backend || row->bindsKeys == nullptr || row->bindsKeys();
}

bool KeysFromTheSession(DesktopBackend backend) {
    const BackendRow* row = FindBackendRow(backend);
    return row != nullptr && row->keysFrom.has_value();
}

bool KeysInAnotherProgram(DesktopBackend backend) {
    const BackendRow* row = FindBackendRow(backend);
    // True only when keysFrom names a backend that this table has no row for, which is when
    // KeysRow finds nothing although the backend's own row exists.
    return row != nullptr && row->keysFrom && KeysRow(backend) == nullptr;
}

// Returns null rather than throwing when no row serves the keys or the row has no opener, so
// callers must test the result.
std::unique_ptr<StopKey> OpenStopKey(DesktopBackend backend, const std::string& name) {
    const BackendRow* row = KeysRow(backend);
    if (row == nullptr || row->openStopKey == nullptr) return nullptr;
    return row->openStopKey(name);
}

std::unique_ptr<StopKey> OpenRunKey(DesktopBackend backend, const std::string& name, bool releases) {
    const BackendRow* row = KeysRow(backend);
    if (row == nullptr || row->openRunKey == nullptr) return nullptr;
    return row->openRunKey(name, releases);
}

}  // namespace klikomat
