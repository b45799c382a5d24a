/*
 * Feeds argument lists to ParseCommandLine and checks the CommandLine that comes back, or the
 * UsageError thrown when the list is refused. Most tests are tables: a loop parses one row after
 * another and names the row's arguments in a failure, so a new case is usually one more row.
 * Accepted rows check the mode, file and option values; refused rows check either the exact reason
 * or just that the error is thrown. Nothing is run and no file is opened, so the .klk names need
 * not exist. The last test also ties the names accepted for --backend to the help text and the
 * backend table.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/backend_table.h"
#include "platform/keys/run_key_name.h"

namespace klikomat {
namespace {

using Mode = CommandLine::Mode;

// The mode follows from the command option, and without one the program opens its window. The
// remaining commands, such as --stop and --toggle, are covered by the tests further down.
TEST(ParseCommandLine, AcceptsEachMode) {
    EXPECT_EQ(ParseCommandLine({}).mode, Mode::Window);
    EXPECT_EQ(ParseCommandLine({"--help"}).mode, Mode::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).mode, Mode::Version);

    // A bare file name needs no option: it goes with the window.
    const CommandLine window = ParseCommandLine({"saved.klk"});
    EXPECT_EQ(window.mode, Mode::Window);
    EXPECT_EQ(window.file, "saved.klk");

    const CommandLine dump = ParseCommandLine({"--dump", "a.klk"});
    EXPECT_EQ(dump.mode, Mode::Dump);
    EXPECT_EQ(dump.file, "a.klk");

    // The screen value is split at the x, so 1366x768 gives a width of 1366 and a height of 768.
    const CommandLine dry = ParseCommandLine({"--dry-run", "b.klk", "--ticks", "5", "--screen", "1366x768"});
    EXPECT_EQ(dry.mode, Mode::DryRun);
    EXPECT_EQ(dry.file, "b.klk");
    EXPECT_EQ(dry.ticks, 5);
    EXPECT_EQ(dry.screen.width, 1366);
    EXPECT_EQ(dry.screen.height, 768);

    // The ticks come before the command they belong to, so whether an option suits the mode can
    // only be judged once the whole list is read. Zero ticks is a value in its own right, not the
    // same as leaving the option out. With no --stop-key the key is F8.
    const CommandLine play = ParseCommandLine({"--ticks", "0", "--play", "c.klk"});
    EXPECT_EQ(play.mode, Mode::Play);
    EXPECT_EQ(play.ticks, 0);
    EXPECT_EQ(play.stopKey, "F8");
}

// The key goes with the window too, with or without a file. Case matters in these names: F8 is a
// key, while f8 is refused in a later test.
TEST(ParseCommandLine, TakesAStopKeyByItsXName) {
    EXPECT_EQ(ParseCommandLine({"--play", "c.klk", "--stop-key", "Pause"}).stopKey, "Pause");
    EXPECT_EQ(ParseCommandLine({"--stop-key", "Scroll_Lock", "w.klk"}).stopKey, "Scroll_Lock");
    EXPECT_EQ(ParseCommandLine({"--stop-key", "F12"}).stopKey, "F12");
}

// After a double dash, whatever follows is a file name, even if it looks like an option or is a
// second double dash. A command's own file may come after it as well: in --dump -- -odd.klk the
// dump takes -odd.klk, which without the double dash would be refused as an unknown option.
TEST(ParseCommandLine, DoubleDashEndsTheOptions) {
    const struct {
        std::vector<std::string> arguments;
        Mode mode;
        std::string file;
    } cases[] = {
        {{"--", "-odd.klk"}, Mode::Window, "-odd.klk"},
        {{"--", "--help"}, Mode::Window, "--help"},
        {{"--", "--"}, Mode::Window, "--"},
        {{"--", "-"}, Mode::Window, "-"},
        {{"--", "plain.klk"}, Mode::Window, "plain.klk"},
        {{"--dump", "--", "-odd.klk"}, Mode::Dump, "-odd.klk"},
        {{"--dry-run", "--ticks", "3", "--", "--ticks"}, Mode::DryRun, "--ticks"},
        {{"--play", "--", "-"}, Mode::Play, "-"},
        {{"--stop-key", "Pause", "--", "--stop"}, Mode::Window, "--stop"},
    };
    for (const auto& c : cases) {
        // The last argument is the file in all of these rows, so it is enough to tell them apart.
        SCOPED_TRACE(c.arguments.back());
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.file, c.file);
    }
}

// Options and the file in any order, a value after "=", a long option by an
// unambiguous start of its name.
TEST(ParseCommandLine, TakesOptionsInAnyOrderAndValuesAfterAnEqualsSign) {
    // The ticks are optional so that a row can tell 0 from not given. A value after an equals sign
    // is taken as it stands, which is why --dump=-odd.klk works where the same name as a separate
    // argument does not. The shortened names, such as --dry and --tic, must fit one option only,
    // and a trailing double dash with nothing behind it adds no file.
    const struct {
        std::vector<std::string> arguments;
        Mode mode;
        std::string file;
        std::optional<long> ticks;
    } cases[] = {
        {{"--dry-run", "--ticks", "3", "f.klk"}, Mode::DryRun, "f.klk", 3},
        {{"f.klk", "--ticks", "3", "--dry-run"}, Mode::DryRun, "f.klk", 3},
        {{"--ticks=3", "--dry-run=f.klk"}, Mode::DryRun, "f.klk", 3},
        {{"--play", "--ticks=0", "f.klk"}, Mode::Play, "f.klk", 0},
        {{"f.klk", "--play"}, Mode::Play, "f.klk", std::nullopt},
        {{"--dump=f.klk"}, Mode::Dump, "f.klk", std::nullopt},
        {{"--dump=-odd.klk"}, Mode::Dump, "-odd.klk", std::nullopt},
        {{"--dum", "f.klk", "--"}, Mode::Dump, "f.klk", std::nullopt},
        {{"--dry", "f.klk", "--tic", "7"}, Mode::DryRun, "f.klk", 7},
        {{"--vers"}, Mode::Version, "", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + ' ';
        SCOPED_TRACE(joined);
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.file, c.file);
        // An empty optional equals only another empty one, so this also catches a parser that
        // fills in a default of its own.
        EXPECT_EQ(line.ticks, c.ticks);
    }

    EXPECT_EQ(ParseCommandLine({"--backend=wlroots", "--stop-key=Pause"}).backend, "wlroots");
    EXPECT_EQ(ParseCommandLine({"--stop-key=Pause", "w.klk"}).stopKey, "Pause");
    // The command stands last here, after the --screen option that is allowed only with it.
    const CommandLine screen = ParseCommandLine({"--screen=800x600", "f.klk", "--dry-run"});
    EXPECT_EQ(screen.screen.width, 800);
    EXPECT_EQ(screen.screen.height, 600);
}

// getopt keeps its place between calls and GNU getopt reorders what it is
// given: each parse starts afresh and leaves the caller's arguments alone.
TEST(ParseCommandLine, ParsesAgainAndAgainTheSameWay) {
    // The file stands before the options, the order that a reordering getopt would change. The
    // copy is there to show such a change at the end.
    const std::vector<std::string> arguments = {"f.klk", "--ticks", "3", "--dry-run"};
    const std::vector<std::string> copy = arguments;
    for (int i = 0; i < 3; ++i) {
        // Both failing parses stop part of the way through their lists, so a place left over from
        // them would upset the good parse that follows. In -hx the stop is even inside one
        // argument, between two short options.
        EXPECT_THROW(ParseCommandLine({"--dry-run", "a.klk", "--ticks"}), UsageError);
        EXPECT_THROW(ParseCommandLine({"-hx"}), UsageError);
        const CommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.mode, Mode::DryRun);
        EXPECT_EQ(line.file, "f.klk");
        EXPECT_EQ(line.ticks, 3);
    }
    EXPECT_EQ(arguments, copy);
}

// The reason names the option as the user meant it and the value refused.
TEST(ParseCommandLine, SaysWhatIsWrong) {
    // A shortened name is reported in full once it is clear which option is meant, so --tic
    // becomes --ticks, but an ambiguous one is quoted as typed. A bad letter in a group of short
    // options is named together with its group. The key with a NUL inside is built with an
    // explicit length of 4, since a plain literal would end at the NUL, and the message shows only
    // the part before it.
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"-odd.klk"}, "unknown option -odd.klk"},
        {{"-hx"}, "unknown option -x in -hx"},
        {{"--tic"}, "option --ticks needs an argument"},
        {{"--dump"}, "option --dump needs a file"},
        {{"--help=yes"}, "option --help takes no value, not 'yes'"},
        {{"--back", "x11"}, "option --back is ambiguous: it could be --backend or --backend-info"},
        {{"--stop", "a.klk"}, "--stop takes no file, not 'a.klk'"},
        {{"a.klk", "--help"}, "--help takes no file, not 'a.klk'"},
        {{"--backend-info", "--", "a.klk"}, "--backend-info takes no file, not 'a.klk'"},
        {{"a.klk", "--dump", "b.klk"}, "one file at a time, not both 'a.klk' and 'b.klk'"},
        {{"--dump=a.klk", "b.klk"}, "one file at a time, not both 'a.klk' and 'b.klk'"},
        {{"--dump", "a.klk", "--play=b.klk"}, "option --play cannot be combined with another command"},
        {{"--ticks=x", "--play", "a.klk"}, "--ticks needs a whole number, not 'x'"},
        {{"--stop-key", std::string("F8\0x", 4)}, "argument 'F8' holds a NUL character"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + ' ';
        try {
            ParseCommandLine(c.arguments);
            // Without this line an accepted list would pass unnoticed, as the comparison below
            // runs only when something is thrown.
            ADD_FAILURE() << joined << "was accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.reason, c.reason) << joined;
        }
    }
}

TEST(ParseCommandLine, RejectsWrongUse) {
    // Only the refusal counts here, not its wording. The rows cover missing values, numbers that
    // are negative or have text after them, screens with a side missing or zero, options given
    // with a command they do not suit, and more than one file. In the row with -a.klk and --help,
    // the double dash turns --help into a second file name.
    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"},
        {"-x"},
        {"--dump"},
        {"--dry-run", "a.klk", "--ticks"},
        {"--dry-run", "a.klk", "--ticks", "-1"},
        {"--dry-run", "a.klk", "--ticks", "12abc"},
        {"--dry-run", "a.klk", "--screen", "1024"},
        {"--dry-run", "a.klk", "--screen", "x768"},
        {"--dry-run", "a.klk", "--screen", "0x0"},
        {"--dry-run", "a.klk", "--screen", "0x768"},
        {"--dry-run", "a.klk", "--screen", "1024x0"},
        {"--dump", "a.klk", "--ticks", "3"},
        {"--play", "a.klk", "--screen", "800x600"},
        {"--dump", "a.klk", "--play", "b.klk"},
        {"a.klk", "b.klk"},
        {"--", "a.klk", "b.klk"},
        {"--dump", "a.klk", "--", "-b.klk"},
        {"--", "-a.klk", "--help"},
        {"a.klk", "--dump", "b.klk"},
        {"--help", "a.klk"},
        {"--version", "--", "a.klk"},
        {"--backend-info", "a.klk"},
        {"--dump", "--", "a.klk", "b.klk"},
        {"--dump", "-odd.klk"},
    };
    for (const auto& arguments : wrong) {
        std::string joined;
        for (const auto& argument : arguments) joined += argument + ' ';
        EXPECT_THROW(ParseCommandLine(arguments), UsageError) << joined;
    }
}

// --backend goes with the window, --play and --backend-info; an empty name in the result means
// that none was asked for.
TEST(ParseCommandLine, TakesTheBackendAndStopOptions) {
    EXPECT_EQ(ParseCommandLine({"--stop"}).mode, Mode::Stop);
    EXPECT_EQ(ParseCommandLine({"--backend-info"}).mode, Mode::BackendInfo);
    EXPECT_EQ(ParseCommandLine({"--backend", "wlroots"}).backend, "wlroots");
    const CommandLine play = ParseCommandLine({"--play", "a.klk", "--backend", "x11"});
    EXPECT_EQ(play.mode, Mode::Play);
    EXPECT_EQ(play.backend, "x11");
    EXPECT_EQ(ParseCommandLine({"--backend-info", "--backend", "portal"}).backend, "portal");
    EXPECT_EQ(ParseCommandLine({}).backend, "");

    // --backend is refused with --dump and --stop, which need no choice of backend, and --stop-key
    // with --dry-run and --dump. An empty key name is refused too, rather than read as the default
    // F8.
    const std::vector<std::vector<std::string>> wrong = {
        {"--backend"},
        {"--backend", "wayland"},
        {"--dump", "a.klk", "--backend", "x11"},
        {"--stop", "--backend", "x11"},
        {"--stop", "--play", "a.klk"},
        {"--stop", "a.klk"},
        {"--play", "a.klk", "--stop-key", "Nonsense"},
        {"--stop-key", "f8"},
        {"--stop-key", ""},
        {"--stop-key", std::string("F8\0x", 4)},
        {"--play", "a.klk", "--stop-key"},
        {"--dry-run", "a.klk", "--stop-key", "F8"},
        {"--dump", "a.klk", "--stop-key", "Pause"},
    };
    for (const auto& arguments : wrong) {
        std::string joined;
        for (const auto& argument : arguments) joined += argument + ' ';
        EXPECT_THROW(ParseCommandLine(arguments), UsageError) << joined;
    }
}

// The start/stop and hold keys take a stop key's names, with modifiers in any
// case before them, or a mouse button; the verbs stand alone, as --stop does.
TEST(ParseCommandLine, TakesTheRunKeysAndTheVerbs) {
    // The expected keys are spelled exactly as typed, mixed case included: the parser checks a
    // name but does not rewrite it. An empty string stands for a key that was not given.
    const struct {
        std::vector<std::string> arguments;
        std::string toggle;
        std::string hold;
    } taken[] = {
        {{"--play", "a.klk", "--toggle-key", "F9"}, "F9", ""},
        {{"--play", "a.klk", "--toggle-key=ctrl+F6"}, "ctrl+F6", ""},
        {{"--play", "a.klk", "--toggle-key", "CTRL+Shift+alt+super+F6"}, "CTRL+Shift+alt+super+F6", ""},
        {{"--hold-key", "F10", "--play", "a.klk"}, "", "F10"},
        {{"--play", "a.klk", "--hold-key", "Button8", "--toggle-key", "Button9"}, "Button9", "Button8"},
        {{"--play", "a.klk", "--toggle-key", "Button2", "--stop-key", "F12"}, "Button2", ""},
    };
    for (const auto& c : taken) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, Mode::Play);
        EXPECT_EQ(line.toggleKey, c.toggle) << c.arguments.back();
        EXPECT_EQ(line.holdKey, c.hold) << c.arguments.back();
    }
    EXPECT_EQ(ParseCommandLine({"--play", "a.klk"}).toggleKey, "");
    EXPECT_EQ(ParseCommandLine({"--toggle"}).mode, Mode::Toggle);
    EXPECT_EQ(ParseCommandLine({"--pause"}).mode, Mode::Pause);
    EXPECT_EQ(ParseCommandLine({"--resume"}).mode, Mode::Resume);

    // The reasons are built from the same functions that describe the accepted names, so a change
    // of that description needs no change here. The full wording is spelled out in the test of the
    // executable.
    const std::string wanted = RunKeyNamesWanted();
    const struct {
        std::vector<std::string> arguments;
        // A modifier with no key after it, an unknown one and one given twice are all refused, and
        // so are Button1 and Button4. The two run keys are taken only with --play, not with the
        // window, and the stop key takes no modifiers at all.
        std::string reason;
    } refused[] = {
        {{"--play", "a.klk", "--toggle-key", "Nonsense"}, "--toggle-key needs " + wanted + ", not 'Nonsense'"},
        {{"--play", "a.klk", "--hold-key", "ctrl+"}, "--hold-key needs " + wanted + ", not 'ctrl+'"},
        {{"--play", "a.klk", "--hold-key", "meta+F6"}, "--hold-key needs " + wanted + ", not 'meta+F6'"},
        {{"--play", "a.klk", "--hold-key", "ctrl+ctrl+F6"}, "--hold-key needs " + wanted + ", not 'ctrl+ctrl+F6'"},
        {{"--play", "a.klk", "--toggle-key", "Button1"}, "--toggle-key needs " + wanted + ", not 'Button1'"},
        {{"--play", "a.klk", "--toggle-key", "Button4"}, "--toggle-key needs " + wanted + ", not 'Button4'"},
        {{"--play", "a.klk", "--toggle-key", ""}, "--toggle-key needs " + wanted + ", not ''"},
        {{"--toggle-key", "F9", "a.klk"}, "--toggle-key goes with --play"},
        {{"--dry-run", "a.klk", "--hold-key", "F9"}, "--hold-key goes with --play"},
        {{"--toggle", "a.klk"}, "--toggle takes no file, not 'a.klk'"},
        {{"--pause", "--stop"}, "option --stop cannot be combined with another command"},
        {{"--resume", "--play", "a.klk"}, "option --play cannot be combined with another command"},
        {{"--stop-key", "ctrl+F8"}, "--stop-key needs " + StopKeyNamesWanted() + ", not 'ctrl+F8'"},
    };
    for (const auto& c : refused) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + ' ';
        try {
            ParseCommandLine(c.arguments);
            ADD_FAILURE() << joined << "was accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.reason, c.reason) << joined;
        }
    }
}

// The names the help offers for --backend are this system's, every one of
// them is taken and has a row of the table; a name of no backend is refused
// with this system's names.
TEST(ParseCommandLine, TakesEveryBackendTheHelpOffers) {
    // Cuts the entry for --backend out of the help, from its own heading up to that of
    // --backend-info, so that a backend named elsewhere in the text does not count.
    const std::string help = UsageText("Klikomat");
    const std::size_t from = help.find("  --backend NAME");
    const std::size_t to = help.find("  --backend-info");
    // A missing --backend heading fails here as well, since find then returns the largest possible
    // position.
    ASSERT_LT(from, to);
    const std::string offered = help.substr(from, to - from);
    for (DesktopBackend backend :
         {DesktopBackend::X11, DesktopBackend::Wlroots, DesktopBackend::Portal, DesktopBackend::Win32}) {
        const std::string name = BackendName(backend);
        SCOPED_TRACE(name);
        // Checks both directions: a backend of this system must be offered, and one of another
        // system must not be.
        EXPECT_EQ(offered.find(name) != std::string::npos, OnThisSystem(backend)) << offered;
        if (!OnThisSystem(backend)) continue;
        EXPECT_EQ(ParseCommandLine({"--backend-info", "--backend", name}).backend, name);
        EXPECT_EQ(ParseCommandLine({"--play", "a.klk", "--backend", name}).backend, name);
        ASSERT_NE(FindBackendRow(backend), nullptr);
    }
    try {
        ParseCommandLine({"--backend", "wayland"});
        ADD_FAILURE() << "--backend wayland was taken";
    } catch (const UsageError& error) {
        // The option's value is the only part of this message that is fixed here; the list of
        // names comes from the system's own function, whose result is pinned just below.
        EXPECT_EQ(error.reason, "--backend needs " + ThisSystemsBackendNames() + ", not 'wayland'");
    }
#ifdef _WIN32
    EXPECT_EQ(ThisSystemsBackendNames(), "win32");
#else
    EXPECT_EQ(ThisSystemsBackendNames(), "x11, wlroots or portal");
#endif
}

}  // namespace
}  // namespace klikomat
