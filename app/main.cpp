/*
 * Chooses, from the command line, which part of the program does the work. Help, version, dump and
 * dry run are answered in this process through WithCheckedOutput, so a failed write changes the
 * exit status. Stop, toggle, pause and resume share RunStop; play and backend info go to the
 * player module, and the window to StartWindowProgram. Those last two receive argc and argv rather
 * than the parsed line and parse the words again, so both must describe the same words that were
 * checked here.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "cli/headless_commands.h"
#include "platform/system/program_arguments.h"
#include "platform/system/program_modules.h"
#include "platform/system/standard_streams.h"
#include "res/version.h"

int main(int argc, char** systemArgv) {
    // A closed standard output would otherwise be taken by the display's
    // connection, and the statuses printed into it.
    if (const std::string problem = klikomat::FillClosedStandardStreams(); !problem.empty()) {
        std::cerr << problem << '\n';
        return klikomat::kExitFailure;
    }
    using klikomat::CommandLine;
    // Every part of Klikomat, the modules included, reads these words: names
    // in UTF-8 on every system.
    std::vector<std::string> words = klikomat::ProgramArguments(argc, systemArgv);
    // These pointers lead into the strings of words, so words must stay alive and unchanged for as
    // long as argv is used.
    std::vector<char*> argvWords;
    for (std::string& word : words) argvWords.push_back(word.data());
    argvWords.push_back(nullptr);
    argc = static_cast<int>(words.size());
    char** argv = argvWords.data();
    // The program's name is skipped only if there is one: with no words at all, begin() + 1 would
    // lie past the end.
    const std::vector<std::string> arguments(words.begin() + (argc > 0 ? 1 : 0), words.end());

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
            // The default of 20 ticks is also stated in UsageText; change the two together.
            return klikomat::RunDryRun(line.file, line.ticks.value_or(20), line.screen, out, std::cerr,
                                       line.overrides);
        });
    case CommandLine::Mode::Play:
    case CommandLine::Mode::BackendInfo:
        return klikomat::RunPlayerModule(argc, argv);
    case CommandLine::Mode::Stop:
        return klikomat::RunStop(std::cerr);
    case CommandLine::Mode::Toggle:
        return klikomat::RunStop(std::cerr, klikomat::RunVerb::Toggle);
    case CommandLine::Mode::Pause:
        return klikomat::RunStop(std::cerr, klikomat::RunVerb::Pause);
    case CommandLine::Mode::Resume:
        return klikomat::RunStop(std::cerr, klikomat::RunVerb::Resume);
    case CommandLine::Mode::Window:
        break;
    }
    return klikomat::StartWindowProgram(argc, argv);
}
