// The entry of the window's program: on Linux the program klikomat-window,
// which the command-line front end runs in its place to show the window; on
// Windows a part of Klikomat.exe.
#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/program_modules.h"
#include "ui/command_line.h"
#include "ui/entry_points.h"
#include "ui/headless_commands.h"

extern "C" __attribute__((visibility("default"))) int KlikomatWindowMain(int argc, char** argv) {
    static_assert(std::is_same_v<decltype(&KlikomatWindowMain), klikomat::ModuleEntry>);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        // The front end has already refused a bad command line.
        return klikomat::RunWindow(argc, argv, klikomat::ParseCommandLine(arguments));
    } catch (const klikomat::UsageError& error) {
        std::cerr << "Klikomat: " << error.reason << '\n';
        return klikomat::kExitUsage;
    }
}
