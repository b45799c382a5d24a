/*
 * Fills closed standard streams, parses the arguments into one CommandLine, then switches on its
 * mode and returns the chosen function's result as the exit code. Help, version, dump and dry run
 * write through WithCheckedOutput, which gets the error stream and a callback that does the
 * printing. Play, backend info and the window mode are passed the original argc and argv instead
 * of the parsed line.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "cli/headless_commands.h"
#include "platform/program_modules.h"
#include "platform/standard_streams.h"
#include "res/version.h"

int main(int argc, char** argv) {
    // A closed standard output would otherwise be taken by the display's
    // connection, and the statuses printed into it.
    if (const std::string problem = klikomat::FillClosedStandardStreams(); !problem.empty()) {
        std::cerr << problem << '\n';
        return klikomat::kExitFailure;
    }
    using klikomat::CommandLine;
    // With argc at 0 both ends of the range are argv, so the list is empty instead of starting
    // past its end.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

    CommandLine line;
    try {
        line = klikomat::ParseCommandLine(arguments);
    } catch (const klikomat::UsageError& error) {
        std::cerr << "Klikomat: " << error.reason << " (see Klikomat --help)\n";
        return klikomat::kExitUsage;
    }

    switch (line.mode) {
    case CommandLine::Mode::Help:
        return klikomat::WithCheckedOutput(std::cerr, [](std::ostream& out) {
            out << klikomat::UsageText("Klikomat");
            return klikomat::kExitOk;
        });
    case CommandLine::Mode::Version:
        return klikomat::WithCheckedOutput(std::cerr, [](std::ostream& out) {
            out << "Klikomat " << klikomat::kKlikomatVersion << '\n';
            return klikomat::kExitOk;
        });
    case CommandLine::Mode::Dump:
        return klikomat::WithCheckedOutput(
            std::cerr, [&line](std::ostream& out) { return klikomat::RunDump(line.file, out, std::cerr); });
    case CommandLine::Mode::DryRun:
        return klikomat::WithCheckedOutput(std::cerr, [&line](std::ostream& out) {
            // Without a tick count RunDryRun gets 20; an explicit 0 is kept, since value_or looks
            // only at presence.
            return klikomat::RunDryRun(line.file, line.ticks.value_or(20), line.screen, out, std::cerr,
                                       line.overrides);
        });
    case CommandLine::Mode::Play:
    case CommandLine::Mode::BackendInfo:
        return klikomat::RunPlayerModule(argc, argv);
    case CommandLine::Mode::Stop:
        return klikomat::RunStop(std::cerr);
    case CommandLine::Mode::Window:
        break;
    }
    return klikomat::StartWindowProgram(argc, argv);
}
