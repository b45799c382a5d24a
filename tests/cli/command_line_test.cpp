#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace klikomat {
namespace {

using Mode = CommandLine::Mode;

TEST(ParseCommandLine, AcceptsEachMode) {
    EXPECT_EQ(ParseCommandLine({}).mode, Mode::Window);
    EXPECT_EQ(ParseCommandLine({"--help"}).mode, Mode::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).mode, Mode::Version);

    const CommandLine window = ParseCommandLine({"saved.klk"});
    EXPECT_EQ(window.mode, Mode::Window);
    EXPECT_EQ(window.file, "saved.klk");

    const CommandLine dump = ParseCommandLine({"--dump", "a.klk"});
    EXPECT_EQ(dump.mode, Mode::Dump);
    EXPECT_EQ(dump.file, "a.klk");

    const CommandLine dry = ParseCommandLine({"--dry-run", "b.klk", "--ticks", "5", "--screen", "1366x768"});
    EXPECT_EQ(dry.mode, Mode::DryRun);
    EXPECT_EQ(dry.file, "b.klk");
    EXPECT_EQ(dry.ticks, 5);
    EXPECT_EQ(dry.screen.width, 1366);
    EXPECT_EQ(dry.screen.height, 768);

    const CommandLine play = ParseCommandLine({"--ticks", "0", "--play", "c.klk"});
    EXPECT_EQ(play.mode, Mode::Play);
    EXPECT_EQ(play.ticks, 0);
    EXPECT_EQ(play.stopKey, "F8");
}

TEST(ParseCommandLine, TakesAStopKeyByItsXName) {
    EXPECT_EQ(ParseCommandLine({"--play", "c.klk", "--stop-key", "Pause"}).stopKey, "Pause");
    EXPECT_EQ(ParseCommandLine({"--stop-key", "Scroll_Lock", "w.klk"}).stopKey, "Scroll_Lock");
    EXPECT_EQ(ParseCommandLine({"--stop-key", "F12"}).stopKey, "F12");
}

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
        {{"--dump", "-odd.klk", "--"}, Mode::Dump, "-odd.klk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.file, c.file);
    }
}

TEST(ParseCommandLine, RejectsWrongUse) {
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
    };
    for (const auto& arguments : wrong) {
        std::string joined;
        for (const auto& argument : arguments) joined += argument + ' ';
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

}  // namespace
}  // namespace klikomat
