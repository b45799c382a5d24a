#include "cli/entry_points.h"
#include "cli/headless_commands.h"
#include "platform/input/desktop_input.h"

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
