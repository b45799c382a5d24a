/*
 * Runs the built program through a shell and checks its exit status and what it writes to each
 * standard stream. RunExecutable puts the command line together, collects the output and returns a
 * Result, which the tests compare with exact messages. The statuses follow one scheme: 0 for
 * success, 2 for wrong use, 1 for a failure while doing the work. Because a shell reads the
 * command, tests can add redirections after the arguments and put env or timeout in front.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

using testing::TempDir;

// The status is the exit status, or -1 if the shell did not exit normally.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// The real executable, for exit statuses and the split of the two streams.
Result RunExecutable(const std::string& arguments, const std::string& prefix = "") {
    TempDir dir;
    const std::string errFile = dir.File("stderr");
    // The prefix must bring its own trailing space. The arguments are not quoted, so the shell
    // splits them and acts on any redirection they hold. The error stream goes to a file because
    // popen carries only one stream back.
    const std::string command = prefix + KLIKOMAT_EXECUTABLE + " " + arguments + " 2>" + errFile;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // Reads to the end before pclose, so that a long output cannot fill the pipe and leave the
    // program stuck in a write.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, testing::ReadBytes(errFile)};
}

TEST(Executable, ReportsUsageAndFileErrorsWithTheirStatuses) {
    const Result version = RunExecutable("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Klikomat 1.0\n");

    EXPECT_EQ(RunExecutable("--help").status, 0);

    // Wrong use is told in a single line on the error stream, with nothing on the output.
    const Result unknown = RunExecutable("--frobnicate");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1);

    EXPECT_EQ(RunExecutable("--dump").status, 2);

    // Refused before any display is needed, for the player and the window alike.
    for (const std::string arguments : {"--play /dev/null --stop-key Nonsense", "--stop-key Nonsense"}) {
        // With no display set, a status of 2 shows that the key was checked first: the missing
        // display alone would give 1, as it does further down.
        const Result badKey = RunExecutable(arguments, "env -u DISPLAY ");
        EXPECT_EQ(badKey.status, 2) << arguments;
        EXPECT_EQ(badKey.err,
                  "Klikomat: --stop-key needs an X key name, such as F8 or Pause, not 'Nonsense' (see Klikomat --help)\n");
    }
    // A valid modifier does not rescue an unknown key, and the message quotes the whole value.
    for (const std::string option : {"--toggle-key", "--hold-key"}) {
        const Result badKey = RunExecutable("--play /dev/null " + option + " ctrl+Nonsense", "env -u DISPLAY ");
        EXPECT_EQ(badKey.status, 2) << option;
        EXPECT_EQ(badKey.err, "Klikomat: " + option + " needs an X key name, such as F8 or Pause, with ctrl+, alt+, "
                              "shift+ or super+ before it if need be, or a mouse button: Button2, Button8 (back) or "
                              "Button9 (forward), not 'ctrl+Nonsense' (see Klikomat --help)\n");
    }

    const Result missing = RunExecutable("--dump /nonexistent/x.klk");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Klikomat: cannot read /nonexistent/x.klk: No such file or directory\n");

    const Result noDisplay = RunExecutable("--play /dev/null", "env -u DISPLAY ");
    EXPECT_EQ(noDisplay.status, 1);
    const Result windowWithoutDisplay = RunExecutable("", "env -u DISPLAY ");
    EXPECT_EQ(windowWithoutDisplay.status, 1);
    EXPECT_EQ(windowWithoutDisplay.err, "Klikomat: cannot open display (DISPLAY is not set)\n");

    // A directory gets the system's own reason, unlike the devices and FIFOs in the next test.
    const Result directory = RunExecutable("--dry-run /");
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "Klikomat: cannot read /: Is a directory\n");
}

// A file that never ends or a FIFO with no writer is refused at once by every
// mode that loads; the time limit turns a hang into a failure.
TEST(Executable, RefusesWhatIsNotARegularFileWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.File("fifo.klk");
    // Nobody opens this FIFO for writing, so a plain blocking open for reading would wait for
    // ever.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string arguments;
        std::string file;
    } cases[] = {
        {"--dump /dev/zero", "/dev/zero"},
        {"--dump " + fifo, fifo},
        {"--dry-run /dev/zero", "/dev/zero"},
        {"--play " + fifo, fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // When its limit runs out, timeout exits with 124, so a hang shows up as a wrong status.
        const Result result = RunExecutable(c.arguments, "timeout 10 ");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Klikomat: cannot read " + c.file + ": not a regular file\n");
        EXPECT_EQ(result.out, "");
    }
}

// Output that cannot be written is a failure, said on the error stream, not
// a success that lost the dump.
TEST(Executable, SaysWhenItsOutputCannotBeWritten) {
    const std::string program = std::string(KLIKOMAT_TEST_DATA) + "/dry_run/every_action.klk";
    // The run of 2000 ticks gives a long output, where a write can fail well before the program
    // reaches its end.
    const std::string commands[] = {"--dump " + program, "--dry-run " + program,
                                    "--dry-run " + program + " --ticks 2000", "--help", "--version"};
    for (const std::string& arguments : commands) {
        SCOPED_TRACE(arguments);
        // Writes to /dev/full fail with the error for a full disk. The redirection applies to the
        // output only, so the message still reaches the error file.
        const Result result = RunExecutable(arguments + " >/dev/full");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Klikomat: cannot write the output: No space left on device\n");
    }
}

// A standard stream closed by the caller reads and writes as /dev/null: the
// program file opened later does not take its place.
TEST(Executable, RunsWithAStandardStreamClosed) {
    const std::string program = std::string(KLIKOMAT_TEST_DATA) + "/dry_run/every_action.klk";
    // An ordinary dump serves as the yardstick for the one made with its input closed.
    const Result open = RunExecutable("--dump " + program);
    ASSERT_EQ(open.status, 0);
    // A newly opened file gets the lowest free descriptor, so with stream 0 or 1 closed the
    // program file could land in that slot. Closing the input must leave the dump unchanged;
    // closing the output loses the text but still counts as success.
    const struct {
        std::string arguments;
        std::string out;
    } cases[] = {
        {"--dump " + program + " <&-", open.out},
        {"--dump " + program + " >&-", ""},
        {"--dry-run " + program + " >&-", ""},
        {"--version >&-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = RunExecutable(c.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
}  // namespace klikomat
