/*
 * Checks how an argument list, given without the program's name, becomes a mode with its file,
 * ticks, screen and backend. Accepted lists are compared field by field with the parsed result.
 * Lists of wrong use must throw UsageError, so no half-read command line comes back.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

namespace klikomat {
namespace {

using Mode = CommandLine::Mode;

TEST(ParseCommandLine, AcceptsEachMode) {
    EXPECT_EQ(ParseCommandLine({}).mode, Mode::Window);
    EXPECT_EQ(ParseCommandLine({"--help"}).mode, Mode::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).mode, Mode::Version);

    // A bare argument is the file for the window and needs no option before it.
    const CommandLine window = ParseCommandLine({"saved.klk"});
    EXPECT_EQ(window.mode, Mode::Window);
    EXPECT_EQ(window.file, "saved.klk");

    const CommandLine dump = ParseCommandLine({"--dump", "a.klk"});
    EXPECT_EQ(dump.mode, Mode::Dump);
    EXPECT_EQ(dump.file, "a.klk");

    // The size splits at the x: 1366x768 gives width 1366 and height 768.
    const CommandLine dry = ParseCommandLine({"--dry-run", "b.klk", "--ticks", "5", "--screen", "1366x768"});
    EXPECT_EQ(dry.mode, Mode::DryRun);
    EXPECT_EQ(dry.file, "b.klk");
    EXPECT_EQ(dry.ticks, 5);
    EXPECT_EQ(dry.screen.width, 1366);
    EXPECT_EQ(dry.screen.height, 768);

    // Options may come before the mode, and 0 ticks is a valid count, whereas -1 is refused below.
    const CommandLine play = ParseCommandLine({"--ticks", "0", "--play", "c.klk"});
    EXPECT_EQ(play.mode, Mode::Play);
    EXPECT_EQ(play.ticks, 0);
}

TEST(ParseCommandLine, RejectsWrongUse) {
    // Besides unknown options and missing values, this covers numbers with trailing text (12abc),
    // half a size, options the mode does not take, and a second mode or file.
    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"},
        {"-x"},
        {"--dump"},
        {"--dry-run", "a.klk", "--ticks"},
        {"--dry-run", "a.klk", "--ticks", "-1"},
        {"--dry-run", "a.klk", "--ticks", "12abc"},
        {"--dry-run", "a.klk", "--screen", "1024"},
        {"--dry-run", "a.klk", "--screen", "x768"},
        {"--dump", "a.klk", "--ticks", "3"},
        {"--play", "a.klk", "--screen", "800x600"},
        {"--dump", "a.klk", "--play", "b.klk"},
        {"a.klk", "b.klk"},
    };
    for (const auto& arguments : wrong) {
        std::string joined;
        for (const auto& argument : arguments) joined += argument + ' ';
        // The joined arguments name the failing case, and EXPECT lets the remaining ones still
        // run.
        EXPECT_THROW(ParseCommandLine(arguments), UsageError) << joined;
    }
}

TEST(ParseCommandLine, TakesTheBackendAndStopOptions) {
    EXPECT_EQ(ParseCommandLine({"--stop"}).mode, Mode::Stop);
    EXPECT_EQ(ParseCommandLine({"--backend-info"}).mode, Mode::BackendInfo);
    EXPECT_EQ(ParseCommandLine({"--backend", "wlroots"}).backend, "wlroots");
    const CommandLine play = ParseCommandLine({"--play", "a.klk", "--backend", "x11"});
    EXPECT_EQ(play.mode, Mode::Play);
    EXPECT_EQ(play.backend, "x11");
    EXPECT_EQ(ParseCommandLine({"--backend-info", "--backend", "portal"}).backend, "portal");
    EXPECT_EQ(ParseCommandLine({}).backend, "");

    // A backend goes with neither --dump nor --stop, and --stop takes no file.
    const std::vector<std::vector<std::string>> wrong = {
        {"--backend"},
        {"--backend", "wayland"},
        {"--dump", "a.klk", "--backend", "x11"},
        {"--stop", "--backend", "x11"},
        {"--stop", "--play", "a.klk"},
        {"--stop", "a.klk"},
    };
    for (const auto& arguments : wrong) {
        std::string joined;
        for (const auto& argument : arguments) joined += argument + ' ';
        EXPECT_THROW(ParseCommandLine(arguments), UsageError) << joined;
    }
}

}  // namespace
}  // namespace klikomat
