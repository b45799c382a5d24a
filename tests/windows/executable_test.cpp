#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/win32_process.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::BesideThisExecutable;
using testing::TempDir;
using testing::Win32Process;

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result RunKlikomat(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BesideThisExecutable("Klikomat.exe"));
    Win32Process process(arguments);
    const int status = process.Wait(60s);
    return {status, process.Out(), process.Err()};
}

long Lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// Klikomat.exe is a window program: the command-line modes still write to the
// streams it was given, in text mode (CR LF), with the statuses of the other
// systems.
TEST(Executable, ReportsUsageAndFileErrorsWithTheirStatuses) {
    const Result version = RunKlikomat({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Klikomat 1.0\r\n");

    // The help says what Windows offers, not the other systems' backends and keys.
    const Result help = RunKlikomat({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--play"), std::string::npos);
    EXPECT_NE(help.out.find("--backend NAME    win32, the only backend on Windows"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("F1 to F24"), std::string::npos);
    for (const char* other : {"x11", "X11", "wlroots", "portal", "X key"}) {
        EXPECT_EQ(help.out.find(other), std::string::npos) << other;
    }

    // A key name refused says which names Windows takes.
    const Result badKey = RunKlikomat({"--stop-key", "Foo"});
    EXPECT_EQ(badKey.status, 2);
    EXPECT_EQ(badKey.err, "Klikomat: --stop-key needs a key name: F1 to F24, Pause, Scroll_Lock, Insert, Home, a "
                          "letter, a digit or KP_0 to KP_9, not 'Foo' (see Klikomat --help)\r\n");

    const Result unknown = RunKlikomat({"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(Lines(unknown.err), 1);

    EXPECT_EQ(RunKlikomat({"--dump"}).status, 2);

    const Result missing = RunKlikomat({"--dump", "C:\\nonexistent\\x.klk"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "Klikomat: cannot read C:\\nonexistent\\x.klk: " + SystemMessage(ERROR_PATH_NOT_FOUND) + "\r\n");
}

// What is not a file on a disk is refused at once by every mode that loads,
// and the backends of other systems are refused in one sentence.
TEST(Executable, RefusesDevicesFoldersAndOtherBackends) {
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--dump", "NUL"}, "Klikomat: cannot read NUL: not a regular file\r\n"},
        {{"--dry-run", "C:\\windows"}, "Klikomat: cannot read C:\\windows: it is a folder, not a file\r\n"},
        {{"--play", "CON"}, "Klikomat: cannot read CON: not a regular file\r\n"},
        {{"--backend-info", "--backend", "x11"},
         "Klikomat: --backend x11 is not available on Windows, where clicks go through SendInput.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const Result result = RunKlikomat(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    // Windows' own backend is taken by name, and a name of no backend is
    // refused with it.
    const std::vector<std::string> asked[] = {{"--backend-info"}, {"--backend-info", "--backend", "win32"}};
    for (const std::vector<std::string>& arguments : asked) {
        const Result info = RunKlikomat(arguments);
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info.out, "Backend: win32\r\nWhy: a Windows desktop: clicks go through SendInput.\r\n");
    }
    const Result wrong = RunKlikomat({"--backend-info", "--backend", "wayland"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "Klikomat: --backend needs win32, not 'wayland' (see Klikomat --help)\r\n");
    EXPECT_EQ(wrong.out, "");
}

// A program that cannot run is refused on the error stream in lines of the
// program's own, as every other refusal is.
TEST(Executable, PlayRefusesAProgramWithNothingEnabled) {
    TempDir dir;
    const Result none = RunKlikomat({"--play", testing::WriteProgramFile(dir, {{1, 10, 10, 0, 1, 0}})});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "Klikomat: No events are enabled!\r\n");
    EXPECT_EQ(none.out, "");
}

TEST(Executable, DumpsAndDryRunsAProgramFile) {
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, {{1, -5, 7, 1, 100000, 2}, {2, 512, 384, 1, 1, 0}}, 1);

    const Result dump = RunKlikomat({"--dump", file});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out.substr(0, dump.out.find('\n') + 1), "1 -5 7 1 100000 2\r\n");
    EXPECT_NE(dump.out.find("\r\n99 0 0 0 1 4\r\nalwaysOnTop 1\r\n"), std::string::npos);
    EXPECT_EQ(Lines(dump.out), 100);

    const Result dryRun = RunKlikomat({"--dry-run", file, "--ticks", "2"});
    EXPECT_EQ(dryRun.status, 0);
    EXPECT_NE(dryRun.out.find("mouse_event 0x8001"), std::string::npos);
    EXPECT_NE(dryRun.out.find("mouse_event 0x8001 32768 32768"), std::string::npos);
}

// A file whose name holds letters of no single code page is read by the
// modes that load, and a message names it whole (in UTF-8, as it prints).
TEST(Executable, DumpsAndDryRunsFilesNamedInAnyLanguage) {
    const std::string names[] = {"José Müller", "Дмитрий", "Ελένη", "程序 プログラム", "🖱 clicks"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string folder = dir.File(name);
        std::filesystem::create_directory(testing::PathOf(folder));
        const std::string file = folder + "\\" + name + ".klk";
        testing::WriteBytes(file, testing::ProgramBytes({{1, 140, 150, 1, 1, 3}}));

        const Result dump = RunKlikomat({"--dump", file});
        EXPECT_EQ(dump.status, 0) << dump.err;
        EXPECT_EQ(dump.out.substr(0, dump.out.find('\n') + 1), "1 140 150 1 1 3\r\n");

        const Result dryRun = RunKlikomat({"--dry-run", file, "--ticks", "1"});
        EXPECT_EQ(dryRun.status, 0) << dryRun.err;
        EXPECT_NE(dryRun.out.find("mouse_event 0x8001"), std::string::npos);

        const std::string missing = folder + "\\" + name + " missing.klk";
        const Result refused = RunKlikomat({"--dump", missing});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err.rfind("Klikomat: cannot read " + missing + ": ", 0), 0u) << refused.err;
    }
}

}  // namespace
}  // namespace klikomat
