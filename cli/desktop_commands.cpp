#include "cli/entry_points.h"
#include "cli/headless_commands.h"
#include "platform/input/desktop_input.h"
#include "platform/keys/stop_key.h"

namespace klikomat {

namespace {

std::optional<DesktopBackend> Requested(const CommandLine& line) {
    return line.backend.empty() ? std::nullopt : ParseBackendName(line.backend);
}

BackendChoice Choose(const CommandLine& line, const SessionFacts* known) {
    const std::optional<DesktopBackend> requested = Requested(line);
    return ChooseDesktopBackend(known != nullptr ? *known : ProbeSession(requested), requested);
}

}  // namespace

std::optional<SessionFacts> FactsForTheseRows(const CommandLine& line) {
    const std::optional<DesktopBackend> requested = Requested(line);
    SessionFacts facts = ProbeDisplays(requested);
    if (!ChosenByTheseRows(facts, requested)) return std::nullopt;
    // Keys the user asked for, which the session's shortcuts service binds
    // for this backend (Hyprland's portal): the run is the portal module's.
    // The default stop key alone loads no service.
    const bool keysAsked = line.stopKeyGiven || !line.toggleKey.empty() || !line.holdKey.empty();
    const std::optional<DesktopBackend> chosen = ChooseDesktopBackend(facts, requested).backend;
    if (line.mode == CommandLine::Mode::Play && keysAsked && chosen && KeysInAnotherProgram(*chosen)) {
        return std::nullopt;
    }
    return facts;
}

std::optional<DesktopBackend> ChooseBackend(const CommandLine& line, std::ostream& err, const SessionFacts* known) {
    const BackendChoice choice = Choose(line, known);
    if (!choice.backend) err << choice.reason << '\n';
    return choice.backend;
}

int RunBackendInfo(const CommandLine& line, std::ostream& out, std::ostream& err, const SessionFacts* known) {
    const BackendChoice choice = Choose(line, known);
    if (!choice.backend) {
        err << choice.reason << '\n';
        return kExitFailure;
    }
    // Says what --play would say where the backend's input cannot open.
    try {
        CheckDesktopInput(*choice.backend);
    } catch (const DesktopUnavailable& error) {
        err << error.what() << '\n';
        return kExitFailure;
    }
    out << "Backend: " << BackendName(*choice.backend) << "\nWhy: " << choice.reason << '\n';
    return kExitOk;
}

}  // namespace klikomat
