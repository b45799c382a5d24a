#include "cli/command_line.h"

#include <charconv>

namespace klikomat {

namespace {

bool ParseCount(const std::string& text, long& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= 0;
}

bool ParseScreen(const std::string& text, ScreenSize& screen) {
    const auto cross = text.find('x');
    if (cross == std::string::npos) return false;
    long width = 0;
    long height = 0;
    if (!ParseCount(text.substr(0, cross), width) || !ParseCount(text.substr(cross + 1), height)) return false;
    // A side of 0 would scale every position to 0.
    if (width < 1 || height < 1 || width > 1000000 || height > 1000000) return false;
    screen = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool modeGiven = false;
    auto setMode = [&](CommandLine::Mode mode, const std::string& option) {
        if (modeGiven) throw UsageError{"option " + option + " cannot be combined with another command"};
        modeGiven = true;
        line.mode = mode;
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError{"option " + argument + " needs an argument"};
            return arguments[++i];
        };
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            // A program to open in the window; after "--" even one named "-...".
            if (modeGiven || !line.file.empty()) throw UsageError{"unexpected argument " + argument};
            line.file = argument;
        } else if (argument == "--help" || argument == "-h") {
            setMode(CommandLine::Mode::Help, argument);
        } else if (argument == "--version") {
            setMode(CommandLine::Mode::Version, argument);
        } else if (argument == "--dump") {
            setMode(CommandLine::Mode::Dump, argument);
            line.file = value();
        } else if (argument == "--dry-run") {
            setMode(CommandLine::Mode::DryRun, argument);
            line.file = value();
        } else if (argument == "--play") {
            setMode(CommandLine::Mode::Play, argument);
            line.file = value();
        } else if (argument == "--ticks") {
            long ticks = 0;
            const std::string& text = value();
            if (!ParseCount(text, ticks)) throw UsageError{"--ticks needs a whole number, not '" + text + "'"};
            line.ticks = ticks;
        } else if (argument == "--screen") {
            const std::string& text = value();
            if (!ParseScreen(text, line.screen)) {
                throw UsageError{"--screen needs WIDTHxHEIGHT, such as 1024x768, not '" + text + "'"};
            }
            line.screenGiven = true;
        } else if (argument == "--backend-info") {
            setMode(CommandLine::Mode::BackendInfo, argument);
        } else if (argument == "--stop") {
            setMode(CommandLine::Mode::Stop, argument);
        } else if (argument == "--backend") {
            const std::string& name = value();
            if (name != "x11" && name != "wlroots" && name != "portal") {
                throw UsageError{"--backend needs x11, wlroots or portal, not '" + name + "'"};
            }
            line.backend = name;
        } else if (argument == "--stop-key") {
            const std::string& name = value();
            if (!IsStopKeyName(name)) {
                throw UsageError{"--stop-key needs an X key name, such as F8 or Pause, not '" + name + "'"};
            }
            line.stopKey = name;
            line.stopKeyGiven = true;
        } else {
            throw UsageError{"unknown option " + argument};
        }
    }

    const bool runs = line.mode == CommandLine::Mode::DryRun || line.mode == CommandLine::Mode::Play;
    if (line.ticks && !runs) throw UsageError{"--ticks goes with --dry-run or --play"};
    if (line.screenGiven && line.mode != CommandLine::Mode::DryRun) {
        throw UsageError{"--screen goes with --dry-run (--play uses the real screen)"};
    }
    const bool reachesDesktop = line.mode == CommandLine::Mode::Window || line.mode == CommandLine::Mode::Play ||
                                line.mode == CommandLine::Mode::BackendInfo;
    if (!line.backend.empty() && !reachesDesktop) {
        throw UsageError{"--backend goes with the window, --play or --backend-info"};
    }
    if (line.stopKeyGiven && line.mode != CommandLine::Mode::Window && line.mode != CommandLine::Mode::Play) {
        throw UsageError{"--stop-key goes with the window or --play"};
    }
    return line;
}

std::string UsageText(const std::string& programName) {
    return "Usage: " + programName + " [--backend NAME] [--stop-key KEY] [--] [FILE.klk]\n"
           "       " + programName + " --dump FILE\n"
           "       " + programName + " --dry-run FILE [--ticks N] [--screen WIDTHxHEIGHT]\n"
           "       " + programName + " --play FILE [--ticks N] [--backend NAME] [--stop-key KEY]\n"
           "       " + programName + " --stop\n"
           "       " + programName + " --backend-info [--backend NAME]\n"
           "\n"
           "Plays a programmed list of mouse events in an endless loop.\n"
           "\n"
           "  FILE.klk          open the window with this program loaded\n"
           "  --dump FILE       print the program's 99 events and its always-on-top option\n"
           "  --dry-run FILE    show, on a virtual desktop and clock, what a run would do\n"
           "  --play FILE       play the program on the desktop until Ctrl-C, the stop key\n"
           "                    or --stop\n"
           "  --ticks N         stop after N timer ticks (dry run default: 20)\n"
           "  --screen WxH      virtual screen size for --dry-run (default: 1024x768)\n"
           "  --backend NAME    reach the desktop through x11 (XTest), wlroots (a virtual\n"
           "                    pointer on sway and its kin) or portal, not the one the\n"
           "                    session calls for (window and --play)\n"
           "  --backend-info    print which backend this session gets, and why\n"
           "  --stop            stop the run of the Klikomat of this user and session\n"
           "  --stop-key KEY    the key that stops a run from any program, by X key name\n"
           "                    (default: F8; X11 sessions)\n"
           "  --help            print this help\n"
           "  --version         print the version\n"
           "  --                end of the options: a FILE after it may start with -\n";
}

std::optional<CommandLine> ParseEntryArguments(int argc, char** argv, std::ostream& err) {
    try {
        return ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const UsageError& error) {
        err << "Klikomat: " << error.reason << '\n';
        return std::nullopt;
    }
}

}  // namespace klikomat
