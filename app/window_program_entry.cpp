// The entry of the window's program: on Linux the program klikomat-window,
// which the command-line front end runs in its place to show the window; on
// Windows a part of Klikomat.exe.
#include <iostream>
#include <optional>
#include <type_traits>

#include "cli/command_line.h"
#include "cli/entry_points.h"
#include "cli/headless_commands.h"
#include "platform/system/program_modules.h"

extern "C" __attribute__((visibility("default"))) int KlikomatWindowMain(int argc, char** argv) {
    static_assert(std::is_same_v<decltype(&KlikomatWindowMain), klikomat::ModuleEntry>);
    const std::optional<klikomat::CommandLine> line = klikomat::ParseEntryArguments(argc, argv, std::cerr);
    if (!line) return klikomat::kExitUsage;
    return klikomat::RunWindow(argc, argv, *line);
}
