/*
 * Answers the command-line questions that need no window: which desktop backend the session gets,
 * and stopping a run. RunBackendInfo and ChooseBackend share Choose, so both reach the same answer
 * for the same line and facts. When no backend fits, the reason goes to err.
 */
#include "platform/stop_requests.h"
#include "ui/entry_points.h"
#include "ui/headless_commands.h"

namespace klikomat {

namespace {

std::optional<DesktopBackend> Requested(const CommandLine& line) {
    return line.backend.empty() ? std::nullopt : ParseBackendName(line.backend);
}

BackendChoice Choose(const CommandLine& line, const SessionFacts* known) {
    const std::optional<DesktopBackend> requested = Requested(line);
    // The session is probed only when the caller passes no facts, so facts gathered earlier spare
    // a second probe.
    return ChooseDesktopBackend(known != nullptr ? *known : ProbeSession(requested), requested);
}

}  // namespace

std::optional<SessionFacts> FactsWithoutThePortal(const CommandLine& line) {
    const std::optional<DesktopBackend> requested = Requested(line);
    SessionFacts facts = ProbeDisplays(requested);
    // Empty means the facts are incomplete without the portal, not that no backend works.
    if (PortalWouldBeAsked(facts, requested)) return std::nullopt;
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
    out << "Backend: " << BackendName(*choice.backend) << "\nWhy: " << choice.reason << '\n';
    return kExitOk;
}

int RunStop(std::ostream&, std::ostream& err) {
    switch (SendStopRequest()) {
    case StopOutcome::Stopped:
        return kExitOk;
    case StopOutcome::NothingRunning:
        err << "Klikomat: no run was in progress in the Klikomat of this session.\n";
        return kExitFailure;
    case StopOutcome::NoKlikomat:
        // Leaves the switch for the message below, which ends the function for this outcome.
        break;
    }
    err << "Klikomat: no Klikomat is running in this session.\n";
    return kExitFailure;
}

}  // namespace klikomat
