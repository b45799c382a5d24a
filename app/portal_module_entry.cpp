// The entry of the portal module, which the command-line front end loads only
// for a session whose pointer is reached through the remote-desktop portal,
// or whose run keys asked for are bound through its shortcuts portal.
#include <iostream>
#include <optional>
#include <type_traits>

#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "cli/entry_points.h"
#include "cli/headless_commands.h"
#include "platform/system/program_modules.h"

extern "C" __attribute__((visibility("default"))) int KlikomatPortalMain(int argc, char** argv) {
    static_assert(std::is_same_v<decltype(&KlikomatPortalMain), klikomat::ModuleEntry>);
    using klikomat::CommandLine;
    const std::optional<CommandLine> line = klikomat::ParseEntryArguments(argc, argv, std::cerr);
    if (!line) return klikomat::kExitUsage;
    switch (line->mode) {
    case CommandLine::Mode::Play:
        return klikomat::RunPlayer(*line, std::cout, std::cerr);
    case CommandLine::Mode::BackendInfo:
        return klikomat::WithCheckedOutput(
            std::cerr, [&line](std::ostream& out) { return klikomat::RunBackendInfo(*line, out, std::cerr); });
    default:
        break;
    }
    std::cerr << "Klikomat: the portal module plays and tells the backend only.\n";
    return klikomat::kExitUsage;
}
