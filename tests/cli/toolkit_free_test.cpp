// The command-line modes run without the window toolkit: the dynamic loader's
// own account of every library it loads, those loaded later by the program
// included, names no GTK or wxWidgets library, nor the GIO and PipeWire that
// only the remote-desktop portal needs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

// The libraries the loader loaded while running the executable with these arguments.
std::vector<std::string> LoadedLibraries(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {KLIKOMAT_EXECUTABLE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    testing::ChildProcess run(command, {{"LD_DEBUG", "files"}, {"DISPLAY", ":65001"}});
    EXPECT_TRUE(run.Wait(std::chrono::seconds(30)).has_value());
    std::vector<std::string> libraries;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("file=");
        if (at != std::string::npos && line.find("generating link map") != std::string::npos) {
            libraries.push_back(line.substr(at + 5, line.find(' ', at) - at - 5));
        }
    }
    return libraries;
}

bool IsToolkitLibrary(const std::string& library) {
    for (const char* name : {"libwx_", "libgtk", "libgdk", "libgio", "libpipewire", "klikomat-window", "klikomat-portal"}) {
        if (library.find(name) != std::string::npos) return true;
    }
    return false;
}

std::string Toolkit(const std::vector<std::string>& libraries) {
    std::string found;
    for (const auto& library : libraries) {
        if (IsToolkitLibrary(library)) found += library + ' ';
    }
    return found;
}

TEST(ToolkitFree, HeadlessModesLoadNoToolkitLibrary) {
    testing::TempDir dir;
    const std::string program = testing::WriteProgramFile(dir, {{1, 10, 10, 1, 1, 0}});
    const std::vector<std::vector<std::string>> modes = {
        {"--version"}, {"--help"}, {"--dump", program}, {"--dry-run", program, "--ticks", "5"},
        {"--play", program, "--ticks", "1"},  // no display: refused once everything is loaded
        {"--backend-info"}, {"--stop"}, {"--frobnicate"},
    };
    for (const auto& mode : modes) {
        const auto libraries = LoadedLibraries(mode);
        EXPECT_FALSE(libraries.empty()) << mode[0];
        EXPECT_EQ(Toolkit(libraries), "") << mode[0];
    }
}

// The modes that never reach a display load no X11 or Wayland library either:
// the C library is all they load (with the C++ runtime, in a build that
// shares it). The player's modes load the player module.
TEST(ToolkitFree, DisplaylessModesLoadTheCLibraryAlone) {
#ifdef KLIKOMAT_SHARED_CXX_RUNTIME
    const std::vector<std::string> runtime = {"libstdc++.so.6", "libm.so.6", "libgcc_s.so.1", "libc.so.6"};
#else
    const std::vector<std::string> runtime = {"libc.so.6"};
#endif
    testing::TempDir dir;
    const std::string program = testing::WriteProgramFile(dir, {{1, 10, 10, 1, 1, 0}});
    const std::vector<std::vector<std::string>> modes = {
        {"--version"}, {"--help"}, {"--dump", program}, {"--dry-run", program, "--ticks", "5"}, {"--stop"},
        {"--frobnicate"},
    };
    for (const auto& mode : modes) {
        EXPECT_EQ(LoadedLibraries(mode), runtime) << mode[0];
    }
    const std::vector<std::vector<std::string>> playerModes = {{"--play", program, "--ticks", "1"},
                                                               {"--backend-info"}};
    for (const auto& mode : playerModes) {
        std::string loaded;
        for (const auto& library : LoadedLibraries(mode)) loaded += library + ' ';
        EXPECT_NE(loaded.find("klikomat-player.so"), std::string::npos) << mode[0] << ": " << loaded;
        EXPECT_NE(loaded.find("libX11"), std::string::npos) << mode[0] << ": " << loaded;
    }
}

// The check above can see a library that is loaded late: the window's.
TEST(ToolkitFree, TheWindowLoadsItsToolkitWhenAsked) {
    EXPECT_NE(Toolkit(LoadedLibraries({})), "");
}

// The executable alone, without the window beside it or installed: the
// command-line modes work; the window says what is missing.
TEST(ToolkitFree, TheExecutableAloneRunsTheCommandLineModes) {
    testing::TempDir dir;
    const std::string alone = dir.File("Klikomat");
    std::filesystem::copy_file(KLIKOMAT_EXECUTABLE, alone);

    testing::ChildProcess version({alone, "--version"});
    EXPECT_EQ(version.Wait(std::chrono::seconds(30)), 0);
    EXPECT_EQ(version.out, "Klikomat 1.0\n");

    testing::ChildProcess window({alone});
    EXPECT_EQ(window.Wait(std::chrono::seconds(30)), 1);
    EXPECT_EQ(window.err, "Klikomat: cannot show the window: neither " + dir.File("klikomat-window") + " nor " +
                              dir.File(KLIKOMAT_INSTALLED_WINDOW_DIR "/klikomat-window") + " exists.\n");
}

}  // namespace
}  // namespace klikomat
