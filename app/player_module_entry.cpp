// The entry of the player module, which the command-line front end loads to
// play a program on the desktop or to tell which backend this session gets:
// the modes that need the display libraries.
#include <iostream>
#include <optional>
#include <type_traits>

#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "cli/entry_points.h"
#include "cli/headless_commands.h"
#include "platform/system/program_modules.h"

extern "C" __attribute__((visibility("default"))) int KlikomatPlayerMain(int argc, char** argv) {
    static_assert(std::is_same_v<decltype(&KlikomatPlayerMain), klikomat::ModuleEntry>);
    using klikomat::CommandLine;
    const std::optional<CommandLine> parsed = klikomat::ParseEntryArguments(argc, argv, std::cerr);
    if (!parsed) return klikomat::kExitUsage;
    const CommandLine& line = *parsed;
    if (line.mode != CommandLine::Mode::Play && line.mode != CommandLine::Mode::BackendInfo) {
        std::cerr << "Klikomat: the player module plays and tells the backend only.\n";
        return klikomat::kExitUsage;
    }
    // The module's table has the rows that the display's libraries reach: a
    // session that needs another (the remote desktop portal, or its shortcuts
    // for the keys asked for) is the portal module's, which has every row;
    // any other is chosen from what was probed here.
    const std::optional<klikomat::SessionFacts> facts = klikomat::FactsForTheseRows(line);
    if (!facts) return klikomat::RunPortalModule(argc, argv);
    if (line.mode == CommandLine::Mode::BackendInfo) {
        return klikomat::WithCheckedOutput(std::cerr, [&line, &facts](std::ostream& out) {
            return klikomat::RunBackendInfo(line, out, std::cerr, &*facts);
        });
    }
    return klikomat::RunPlayer(line, std::cout, std::cerr, &*facts);
}
