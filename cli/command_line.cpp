/*
 * Turns the words of a command line into a CommandLine, or throws a UsageError whose reason is a
 * sentence for the user. ParseCommandLine first lets getopt_long walk a copy of the words,
 * checking each value as it comes and collecting the files; only then, with the mode known, does
 * it check which options go together, since they may come in any order. The table kOptions serves
 * the scan, the option names in messages and the prefix matching that explains a refused word.
 * ParseEntryArguments wraps the same parser for the modules' entry points, while UsageText is
 * written by hand and has to be kept in step with the table and the checks.
 */
#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <string_view>

#include "model/program_extensions.h"
#include "model/seconds_text.h"
#include "platform/keys/run_key_name.h"

namespace klikomat {

namespace {

// Takes the whole text or nothing: "12" passes, "12x" fails because reading stops before the end,
// and a number too large for long fails through result.ec. A false return may still have changed
// value ("-5" leaves -5 in it), so callers must not use it then.
bool ParseCount(const std::string& text, long& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= 0;
}

// Splits at the first x, so "1024x768" gives 1024 and 768, while "10x20x30" fails because "20x30"
// is no count. screen is written only on success.
bool ParseScreen(const std::string& text, ScreenSize& screen) {
    const auto cross = text.find('x');
    if (cross == std::string::npos) return false;
    long width = 0;
    long height = 0;
    if (!ParseCount(text.substr(0, cross), width) || !ParseCount(text.substr(cross + 1), height)) return false;
    // A side of 0 would scale every position to 0.
    if (width < 1 || height < 1 || width > 1000000 || height > 1000000) return false;
    // Both sides are within 1 to 1000000 by now, so neither cast can lose anything.
    screen = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    return true;
}

// Long options come back as these, above every character a short option can be.
enum : int {
    // The values count up from here, to 274 for kSeed. The scan also uses kHelp as the border when
    // it reads optopt: below it is a short option's letter, from it on a long option. A new entry
    // therefore belongs after this one.
    kHelp = 256,
    kVersion,
    kDump,
    kDryRun,
    kPlay,
    kBackendInfo,
    kStop,
    kToggle,
    kPause,
    kResume,
    kTicks,
    kScreen,
    kBackend,
    kStopKey,
    kToggleKey,
    kHoldKey,
    kRounds,
    kFor,
    kSeed,
};

// A mode's file may follow it as --dump=FILE, or stand on its own anywhere.
const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"dump", optional_argument, nullptr, kDump},
    {"dry-run", optional_argument, nullptr, kDryRun},
    {"play", optional_argument, nullptr, kPlay},
    {"backend", required_argument, nullptr, kBackend},
    {"backend-info", no_argument, nullptr, kBackendInfo},
    {"stop", no_argument, nullptr, kStop},
    {"toggle", no_argument, nullptr, kToggle},
    {"pause", no_argument, nullptr, kPause},
    {"resume", no_argument, nullptr, kResume},
    {"ticks", required_argument, nullptr, kTicks},
    {"screen", required_argument, nullptr, kScreen},
    {"stop-key", required_argument, nullptr, kStopKey},
    {"toggle-key", required_argument, nullptr, kToggleKey},
    {"hold-key", required_argument, nullptr, kHoldKey},
    {"rounds", required_argument, nullptr, kRounds},
    {"for", required_argument, nullptr, kFor},
    {"seed", required_argument, nullptr, kSeed},
    {nullptr, 0, nullptr, 0},
};

// Finds the spelling of an option in the table, so that a case shared by several options can name
// the one given: kPause gives "--pause".
std::string NameOf(int value) {
    for (const option& entry : kOptions) {
        if (entry.name != nullptr && entry.val == value) return std::string("--") + entry.name;
    }
    // Reached for a value with no row in the table, such as 'h', which is why that case passes
    // "-h" to setMode itself.
    return {};
}

// The long options whose names start with name: the one named exactly so
// alone, when there is one.
std::vector<const option*> Matching(std::string_view name) {
    // An empty name, as in "--=5", would be a prefix of every option and so be called ambiguous;
    // with no matches it is reported as unknown.
    std::vector<const option*> matches;
    if (name.empty()) return matches;
    for (const option& entry : kOptions) {
        if (entry.name == nullptr) continue;
        const std::string_view candidate = entry.name;
        // Some names begin others: without this return "backend" would also match "backend-info",
        // and "stop" would match "stop-key". Matches collected earlier in the loop are dropped.
        if (candidate == name) return {&entry};
        if (candidate.starts_with(name)) matches.push_back(&entry);
    }
    return matches;
}

// The name in "--name" or "--name=value".
std::string_view LongName(std::string_view word) {
    // The min keeps remove_prefix within a word shorter than two characters. Without an equals
    // sign find gives npos and substr keeps the rest, so "--ticks" and "--ticks=5" both give
    // "ticks".
    word.remove_prefix(std::min<std::size_t>(2, word.size()));
    return word.substr(0, word.find('='));
}

// "--ti" as the user typed it becomes "--ticks".
std::string LongOptionWord(std::string_view word) {
    const std::vector<const option*> matches = Matching(LongName(word));
    // With no match, or with several, there is no single full name to give, so the word is quoted
    // as typed.
    return matches.size() == 1 ? std::string("--") + matches.front()->name : std::string(word);
}

// Why getopt refused a long option.
std::string WhatIsWrongWith(std::string_view word) {
    // Only for words that getopt has already refused: the branches infer the reason from that and
    // don't check whether the option takes a value.
    if (!word.starts_with("--")) return "unknown option " + std::string(word);
    const std::size_t equals = word.find('=');
    const std::vector<const option*> matches = Matching(LongName(word));
    // The option itself is known, so its value must be what was refused: "--stop=now" gives
    // "option --stop takes no value, not 'now'".
    if (matches.size() == 1 && equals != std::string_view::npos) {
        return std::string("option --") + matches.front()->name + " takes no value, not '" +
               std::string(word.substr(equals + 1)) + "'";
    }
    if (matches.size() > 1) {
        std::string names;
        for (std::size_t i = 0; i < matches.size(); ++i) {
            // Commas between the names and "or" before the last, in the table's order: "--s" gives
            // "--stop, --screen, --stop-key or --seed", and two matches give just "--play or
            // --pause" for "--p".
            names += (i == 0 ? "" : i + 1 == matches.size() ? " or " : ", ") + std::string("--") + matches[i]->name;
        }
        return "option " + std::string(word) + " is ambiguous: it could be " + names;
    }
    return "unknown option " + std::string(word);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    // A real command line holds no NUL; getopt would see only the text before it.
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos) {
            // c_str() ends the quoted text at the NUL, so the message shows what getopt would have
            // seen.
            throw UsageError{"argument '" + std::string(argument.c_str()) + "' holds a NUL character"};
        }
    }

    CommandLine line;
    // Kept apart from line.mode because no option selects the window: the mode alone would not
    // tell whether a command was given.
    bool modeGiven = false;
    std::string modeOption;
    std::vector<std::string> files;
    // Refuses a second command even if it repeats the first, as in "--stop --stop". The option's
    // spelling is kept for the file checks after the scan, which name it in their messages.
    auto setMode = [&](CommandLine::Mode mode, const std::string& option) {
        if (modeGiven) throw UsageError{"option " + option + " cannot be combined with another command"};
        modeGiven = true;
        modeOption = option;
        line.mode = mode;
    };

    {
        // getopt keeps its place in globals; one parse at a time.
        static std::mutex parsing;
        // Held to the end of this block, because optind is read once more after the loop to find
        // the words behind "--". A UsageError thrown on the way releases it too.
        const std::lock_guard<std::mutex> lock(parsing);

        // GNU getopt reorders the argv it is given: it works on a copy.
        std::vector<std::string> copies;
        copies.reserve(arguments.size() + 1);
        // getopt takes the first word for the program's name and begins at the second, so
        // arguments, which holds no such name, needs one put before it.
        copies.emplace_back("Klikomat");
        copies.insert(copies.end(), arguments.begin(), arguments.end());
        // The pointers are taken only once copies is complete. Adding to it later could move the
        // strings and leave argv pointing at freed memory.
        std::vector<char*> argv;
        for (std::string& copy : copies) argv.push_back(copy.data());
        argv.push_back(nullptr);
        const int argc = static_cast<int>(copies.size());

        // 0 starts a fresh scan with glibc and with MinGW's getopt alike.
        optind = 0;
        // Silences getopt's own messages on standard error; each refusal becomes a UsageError
        // below instead.
        opterr = 0;
        // "-": files come back in their place, whatever POSIXLY_CORRECT says,
        // so the word being read is always argv[optind] before the call;
        // ":": a missing argument is told apart from an unknown option.
        for (;;) {
            // optind is still 0 before the first call, though getopt then begins at word 1, hence
            // the max. It has to be read before the call, which may move optind past the word that
            // an error message must quote. Within a group such as "-hx" optind stays on the word
            // until its last letter is read.
            const int reading = std::max(optind, 1);
            const int found = getopt_long(argc, argv.data(), "-:h", kOptions, nullptr);
            if (found == -1) break;
            // An absent argument and an empty one look the same in value, so the cases where the
            // argument is optional test optarg itself.
            const std::string value = optarg != nullptr ? optarg : "";
            switch (found) {
            // getopt returns 1 for a word that is no option, because the option string starts with
            // "-".
            case 1:
                files.push_back(value);
                break;
            case 'h':
                setMode(CommandLine::Mode::Help, "-h");
                break;
            case kHelp:
                setMode(CommandLine::Mode::Help, "--help");
                break;
            case kVersion:
                setMode(CommandLine::Mode::Version, "--version");
                break;
            // getopt takes an optional argument only from the same word. In "--dump FILE" optarg
            // is therefore null, and FILE arrives in a later turn as a plain word.
            case kDump:
            case kDryRun:
            case kPlay:
                setMode(found == kDump ? CommandLine::Mode::Dump
                        : found == kDryRun ? CommandLine::Mode::DryRun
                                           : CommandLine::Mode::Play,
                        NameOf(found));
                // --dump=FILE; a file of its own otherwise.
                if (optarg != nullptr) files.push_back(value);
                break;
            case kBackendInfo:
                setMode(CommandLine::Mode::BackendInfo, "--backend-info");
                break;
            case kStop:
                setMode(CommandLine::Mode::Stop, "--stop");
                break;
            case kToggle:
            case kPause:
            case kResume:
                setMode(found == kToggle  ? CommandLine::Mode::Toggle
                        : found == kPause ? CommandLine::Mode::Pause
                                          : CommandLine::Mode::Resume,
                        NameOf(found));
                break;
            // Unlike a mode, an option with a value may be repeated, and the last one holds:
            // "--ticks 5 --ticks 9" leaves 9. Whether it suits the mode is checked after the scan,
            // since the mode may come later.
            case kTicks: {
                long ticks = 0;
                if (!ParseCount(value, ticks)) throw UsageError{"--ticks needs a whole number, not '" + value + "'"};
                line.ticks = ticks;
                break;
            }
            case kScreen:
                if (!ParseScreen(value, line.screen)) {
                    throw UsageError{"--screen needs WIDTHxHEIGHT, such as 1024x768, not '" + value + "'"};
                }
                // Recorded separately because a screen size is passed to the dry run whether or
                // not one was asked for; the flag lets the later check refuse --screen in other
                // modes.
                line.screenGiven = true;
                break;
            case kBackend:
                // Another system's backend is the chooser's to refuse, in its own sentence.
                if (!ParseBackendName(value)) {
                    throw UsageError{"--backend needs " + ThisSystemsBackendNames() + ", not '" + value + "'"};
                }
                // Kept as text; an empty string means that no backend was asked for, which the
                // check after the scan relies on.
                line.backend = value;
                break;
            case kStopKey:
                if (!IsStopKeyName(value)) {
                    throw UsageError{"--stop-key needs " + StopKeyNamesWanted() + ", not '" + value + "'"};
                }
                line.stopKey = value;
                // Tells a key the user chose from whatever stopKey holds otherwise: RunWindow
                // passes the key on only when this is set.
                line.stopKeyGiven = true;
                break;
            // One check serves both keys, with NameOf putting the right option into the message.
            // An empty string is later read as "not given".
            case kToggleKey:
            case kHoldKey:
                if (!ParseRunKeyName(value)) {
                    throw UsageError{NameOf(found) + " needs " + RunKeyNamesWanted() + ", not '" + value + "'"};
                }
                (found == kToggleKey ? line.toggleKey : line.holdKey) = value;
                break;
            case kRounds: {
                // The qualified name picks the ParseCount that takes a limit and returns an
                // optional, not the helper at the top, which fills a long. The narrowing below
                // depends on kMaxRounds fitting in 32 bits.
                const std::optional<std::int64_t> rounds = klikomat::ParseCount(value, kMaxRounds);
                if (!rounds) throw UsageError{"--rounds needs a whole number of rounds, not '" + value + "'"};
                line.overrides.rounds = static_cast<std::int32_t>(*rounds);
                break;
            }
            case kFor: {
                // The limit is handed to the parser and formatted into the message from the same
                // constant, so the two can't drift apart.
                const std::optional<std::int64_t> duration = ParseSeconds(value, kMaxDurationMs);
                if (!duration) {
                    throw UsageError{"--for needs seconds with up to three decimals, at most " +
                                     FormatSeconds(kMaxDurationMs) + ", not '" + value + "'"};
                }
                line.overrides.durationMs = *duration;
                break;
            }
            case kSeed: {
                // A seed may use the full unsigned 64-bit range, which the long of ParseCount
                // can't hold. Reading into an unsigned type also refuses "-1", since from_chars
                // accepts no minus sign there, and a number above the range fails through
                // result.ec.
                std::uint64_t seed = 0;
                const char* end = value.data() + value.size();
                const auto result = std::from_chars(value.data(), end, seed);
                if (value.empty() || result.ec != std::errc() || result.ptr != end) {
                    throw UsageError{"--seed needs a whole number, not '" + value + "'"};
                }
                line.overrides.seed = seed;
                break;
            }
            case ':':
                // MinGW's getopt also answers ':' for a value given to an option that takes none.
                if (std::string_view(argv[reading]).find('=') != std::string_view::npos) {
                    throw UsageError{WhatIsWrongWith(argv[reading])};
                }
                // Only long options take arguments here, so the word is a long one, and a
                // shortened name is spelled out: "--ti" at the end of the line gives "option
                // --ticks needs an argument".
                throw UsageError{"option " + LongOptionWord(argv[reading]) + " needs an argument"};
            default:
                // A short option's letter is in optopt; a long option's word has just been passed.
                if (optopt > 0 && optopt < kHelp) {
                    const std::string word = argv[reading];
                    const std::string letter = std::string("-") + static_cast<char>(optopt);
                    // Quotes the whole word when its first letter is the unknown one, as in "-x".
                    // In "-help" the h is accepted and the e is not, so the message says "-e in
                    // -help".
                    throw UsageError{"unknown option " + (word[1] == optopt ? word : letter + " in " + word)};
                }
                throw UsageError{WhatIsWrongWith(argv[reading])};
            }
        }
        // What follows "--" is files, whatever it looks like.
        for (int i = optind; i < argc; ++i) files.emplace_back(argv[i]);
    }

    // These modes accept a file; for the window it is optional, and for the other three required.
    const bool takesFile = line.mode == CommandLine::Mode::Window || line.mode == CommandLine::Mode::Dump ||
                           line.mode == CommandLine::Mode::DryRun || line.mode == CommandLine::Mode::Play;
    // modeOption can't be empty here: only the window runs without a mode option, and it takes a
    // file. This check comes before the count, so "--stop a b" is told that --stop takes no file,
    // not that there are too many.
    if (!takesFile && !files.empty()) throw UsageError{modeOption + " takes no file, not '" + files.front() + "'"};
    if (files.size() > 1) throw UsageError{"one file at a time, not both '" + files[0] + "' and '" + files[1] + "'"};
    if (!files.empty()) line.file = files.front();
    // No earlier check could do this, because the file may stand before the option, after it or
    // behind "--".
    if (line.mode != CommandLine::Mode::Window && takesFile && files.empty()) {
        throw UsageError{"option " + modeOption + " needs a file"};
    }

    // The modes that run a program's events, for real or on a virtual desktop. An option that
    // would have no effect in the chosen mode is refused rather than ignored, here and in the
    // checks that follow.
    const bool runs = line.mode == CommandLine::Mode::DryRun || line.mode == CommandLine::Mode::Play;
    if (line.ticks && !runs) throw UsageError{"--ticks goes with --dry-run or --play"};
    if (line.overrides.rounds && !runs) throw UsageError{"--rounds goes with --dry-run or --play"};
    if (line.overrides.durationMs && !runs) throw UsageError{"--for goes with --dry-run or --play"};
    if (line.overrides.seed && !runs) throw UsageError{"--seed goes with --dry-run or --play"};
    if (line.screenGiven && line.mode != CommandLine::Mode::DryRun) {
        throw UsageError{"--screen goes with --dry-run (--play uses the real screen)"};
    }
    // Wider than the check for --stop-key below: --backend-info chooses a backend but starts no
    // run that a key could stop.
    const bool reachesDesktop = line.mode == CommandLine::Mode::Window || line.mode == CommandLine::Mode::Play ||
                                line.mode == CommandLine::Mode::BackendInfo;
    if (!line.backend.empty() && !reachesDesktop) {
        throw UsageError{"--backend goes with the window, --play or --backend-info"};
    }
    if (line.stopKeyGiven && line.mode != CommandLine::Mode::Window && line.mode != CommandLine::Mode::Play) {
        throw UsageError{"--stop-key goes with the window or --play"};
    }
    // The window is left out here, though it accepts --stop-key. Nothing forbids giving
    // --toggle-key and --hold-key together.
    if (!line.toggleKey.empty() && line.mode != CommandLine::Mode::Play) {
        throw UsageError{"--toggle-key goes with --play"};
    }
    if (!line.holdKey.empty() && line.mode != CommandLine::Mode::Play) {
        throw UsageError{"--hold-key goes with --play"};
    }
    return line;
}

namespace {

// What each system offers: Windows has one backend and names its keys as the
// other systems do.
#ifdef _WIN32
constexpr char kBackendHelp[] =
    "  --backend NAME    win32, the only backend on Windows: clicks go through\n"
    "                    SendInput (window and --play)\n";
constexpr char kStopKeyHelp[] =
    "  --stop-key KEY    the key that stops a run from any program: F1 to F24,\n"
    "                    Pause, Scroll_Lock, Insert, Home, a letter, a digit or\n"
    "                    KP_0 to KP_9 (default: F8)\n";
#else
// Each of these pieces is set between whole lines of UsageText, so it has to end with a newline
// and keep the column where the descriptions begin.
constexpr char kBackendHelp[] =
    "  --backend NAME    reach the desktop through x11 (XTest), wlroots (a virtual\n"
    "                    pointer on sway and its kin) or portal, not the one the\n"
    "                    session calls for (window and --play)\n";
constexpr char kStopKeyHelp[] =
    "  --stop-key KEY    the key that stops a run from any program, by X key name\n"
    "                    (default: F8; X11 sessions)\n";
#endif
#ifdef _WIN32
// Refers to the key names listed under --stop-key, so UsageText has to place it after
// kStopKeyHelp.
constexpr char kRunKeysHelp[] =
    "  --toggle-key KEY  --play starts paused; KEY starts, pauses and resumes the\n"
    "                    run: a key name as --stop-key takes, with ctrl+, alt+,\n"
    "                    shift+ or super+ before it if need be, or Button2,\n"
    "                    Button8 (back) or Button9 (forward)\n"
    "  --hold-key KEY    --play starts paused and plays only while KEY is held\n"
    "                    (names as --toggle-key)\n";
#else
constexpr char kRunKeysHelp[] =
    "  --toggle-key KEY  --play starts paused; KEY starts, pauses and resumes the\n"
    "                    run: an X key name, with ctrl+, alt+, shift+ or super+\n"
    "                    before it if need be, or Button2, Button8 (back) or\n"
    "                    Button9 (forward) (X11; GNOME and KDE: keys only, as\n"
    "                    shortcuts of the desktop)\n"
    "  --hold-key KEY    --play starts paused and plays only while KEY is held\n"
    "                    (names and desktops as --toggle-key)\n";
#endif
constexpr char kVerbsHelp[] =
    "  --toggle          start or pause the run of the Klikomat of this user and\n"
    "                    session, as its start/stop key does (window and --play)\n"
    "  --pause           pause that run; --resume: play it again\n";

}  // namespace

std::string UsageText(const std::string& programName) {
    // Returns the text instead of printing it, so that main can send it through the checked
    // output. The defaults named here are only words: the values in force are set where the
    // options are used, as with the dry run's 20 ticks in main.
    return "Usage: " + programName + " [--backend NAME] [--stop-key KEY] [--] [FILE.klk]\n"
           "       " + programName + " --dump FILE\n"
           "       " + programName + " --dry-run FILE [--ticks N] [--screen WIDTHxHEIGHT] [LIMITS]\n"
           "       " + programName + " --play FILE [--ticks N] [--backend NAME] [--stop-key KEY]\n"
           "                [--toggle-key KEY] [--hold-key KEY] [LIMITS]\n"
           "       " + programName + " --stop | --toggle | --pause | --resume\n"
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
           "  --rounds N        LIMITS: end the run after N rounds of its events\n"
           "                    (0: until stopped; default: the file's)\n"
           "  --for SECONDS     LIMITS: end the run SECONDS after it starts, such as 90.5\n"
           "                    (0: no limit; default: the file's)\n"
           "  --seed N          LIMITS: the random source of the events' variation\n"
           "                    (dry run default: 1, so its output stays the same)\n"
           + kBackendHelp +
           "  --backend-info    print which backend this session gets, and why\n"
           "  --stop            stop the run of the Klikomat of this user and session\n"
           + kStopKeyHelp + kRunKeysHelp + kVerbsHelp +
           "  --help            print this help\n"
           "  --version         print the version\n"
           "  --                end of the options: a FILE after it may start with -\n"
           "\n"
           "Options go in any order; one that takes a value also takes it as --ticks=N.\n";
}

// The modules are started with argc and argv, not with a parsed line, so each entry point parses
// again through here. An empty result means that the reason has already been written to err, and
// the callers just return kExitUsage.
std::optional<CommandLine> ParseEntryArguments(int argc, char** argv, std::ostream& err) {
    try {
        // With argc at 0 both ends of the range are argv, which gives an empty list; skipping a
        // name that isn't there would put the start behind the end.
        return ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const UsageError& error) {
        err << "Klikomat: " << error.reason << '\n';
        return std::nullopt;
    }
}

}  // namespace klikomat
