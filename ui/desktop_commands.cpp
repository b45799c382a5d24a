#include "platform/stop_requests.h"
#include "ui/entry_points.h"
#include "ui/headless_commands.h"

namespace klikomat {

namespace {

std::optional<DesktopBackend> Requested(const CommandLine& line) {
    return line.backend.empty() ? std::nullopt : ParseBackendName(line.backend);
}

}  // namespace

std::optional<DesktopBackend> ChooseBackend(const CommandLine& line, std::ostream& err) {
    const std::optional<DesktopBackend> requested = Requested(line);
    const BackendChoice choice = ChooseDesktopBackend(ProbeSession(requested), requested);
    if (!choice.backend) err << choice.reason << '\n';
    return choice.backend;
}

bool NeedsThePortal(const CommandLine& line) {
    const std::optional<DesktopBackend> requested = Requested(line);
    return PortalWouldBeAsked(ProbeDisplays(requested), requested);
}

int RunBackendInfo(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const std::optional<DesktopBackend> requested = Requested(line);
    const BackendChoice choice = ChooseDesktopBackend(ProbeSession(requested), requested);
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
        break;
    }
    err << "Klikomat: no Klikomat is running in this session.\n";
    return kExitFailure;
}

}  // namespace klikomat
