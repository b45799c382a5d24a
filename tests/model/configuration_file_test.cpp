/*
 * Checks how a program table goes to disk and comes back, by saving and loading real files in
 * temporary directories. The file is 496 lines of decimal text: five for each of 99 events, in the
 * order x, y, enabled, wait, action, and then the always-on-top option. Tests feed chosen bytes or
 * a chosen table through the loader or saver and compare the fields or bytes that come out. A load
 * that throws must leave the caller's table alone, so the load failure tests plant a value
 * beforehand and look for it afterwards.
 */
#include "model/configuration_file.h"
#include "platform/system/configuration_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "model/decimal_text.h"
#include "tests/support/program_table.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

using testing::ExpectSameTable;
using testing::ReadBytes;
using testing::ResetFileBytes;
using testing::ResetProgram;
using testing::TempDir;
using testing::WriteBytes;

// Lines with the given ending, the remaining values of the file left out.
std::string Lines(std::initializer_list<const char*> values, const char* ending) {
    std::string bytes;
    for (const char* value : values) bytes += std::string(value) + ending;
    return bytes;
}

// Loads into a table that has just been reset, whose waits and actions are not 0, so a 0 found
// afterwards was put there by the loader. A load that throws ends the calling test as a failure.
EventProgram Loaded(const std::string& bytes) {
    TempDir dir;
    const std::string path = dir.File("program.klk");
    WriteBytes(path, bytes);
    EventProgram program = ResetProgram();
    LoadConfigurationFile(path, program);
    return program;
}

// The size follows from the reset values all being one digit: 496 lines of a digit and CR CR LF
// are 496 * 4 = 1984 bytes. Turning the option on changes one digit, so the second save must also
// replace the first file completely and keep its length.
TEST(ConfigurationFile, AResetProgramSavesAsTheExpected1984Bytes) {
    TempDir dir;
    const std::string path = dir.File("fresh.klk");
    EventProgram program = ResetProgram();
    SaveConfigurationFile(program, path);
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), 1984u);
    EXPECT_EQ(bytes, ResetFileBytes(0));

    program.alwaysOnTop = 1;
    SaveConfigurationFile(program, path);
    EXPECT_EQ(ReadBytes(path), ResetFileBytes(1));
}

// The values go beyond what the window would offer: actions run from -1 to 5, enabled flags
// include 2, and waits are negative or far above a day. Neither saving nor loading may clamp or
// tidy them.
TEST(ConfigurationFile, SaveAndLoadGiveBackEveryField) {
    EventProgram saved = ResetProgram();
    for (int n = 1; n <= kMaxEvents; ++n) {
        saved.eventX[n] = static_cast<std::int16_t>(-n * 300);
        saved.eventY[n] = static_cast<std::int16_t>(n * 331 - 16000);
        saved.eventEnabled[n] = static_cast<std::int16_t>(n % 3);
        saved.eventWait[n] = n % 2 ? -n * 1000003 : n * 1000003;
        saved.eventAction[n] = static_cast<std::int16_t>(n % 7 - 1);
    }
    // The lowest values of both widths, whose digits without the sign do not fit the type: 32768
    // and 2147483648 must still come back negative.
    saved.eventX[1] = -32768;
    saved.eventWait[2] = INT32_MIN;
    saved.alwaysOnTop = 1;

    TempDir dir;
    const std::string path = dir.File("roundtrip.klk");
    SaveConfigurationFile(saved, path);
    EventProgram loaded = ResetProgram();
    LoadConfigurationFile(path, loaded);
    ExpectSameTable(loaded, saved);
}

// Line feeds alone separate lines; a CR stays in the line, where it ends the number like any other
// non-digit. That is why three line endings give the same table, while lone CRs leave one line
// that reads as 5. A 0x1A byte ends the input as in Windows text mode, even within a number.
TEST(ConfigurationFile, ReaderFollowsTextModeAndAtoiRules) {
    struct Expected {
        std::int16_t x, y, enabled;
        std::int32_t wait;
        std::int16_t action;
    };
    // Most cases fill event 1 from five lines; a sixth line, 8, must land in event 2's x, which
    // shows that no line was skipped or counted twice. The 16-bit fields wrap (40000 - 65536 =
    // -25536, 65545 - 65536 = 9) while the 32-bit wait keeps 100000. The literal with 0x1A inside
    // a number is split in two because the hex escape would otherwise take in the digit 3.
    const struct {
        const char* name;
        std::string bytes;
        Expected event1;
        Expected event2;
    } cases[] = {
        {"LF endings", Lines({"5", "6", "1", "7", "2", "8"}, "\n"), {5, 6, 1, 7, 2}, {8, 0, 0, 0, 0}},
        {"CR LF endings", Lines({"5", "6", "1", "7", "2", "8"}, "\r\n"), {5, 6, 1, 7, 2}, {8, 0, 0, 0, 0}},
        {"CR CR LF endings", Lines({"5", "6", "1", "7", "2", "8"}, "\r\r\n"), {5, 6, 1, 7, 2}, {8, 0, 0, 0, 0}},
        {"lone CR keeps one line", Lines({"5", "6", "1", "7", "2", "8"}, "\r"), {5, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"0x1A after the third line", Lines({"5", "6", "1"}, "\r\r\n") + "\x1A" + "9\r\r\n9\r\r\n",
         {5, 6, 1, 0, 0}, {0, 0, 0, 0, 0}},
        {"0x1A inside a number", "12\x1A" "3\n4\n", {12, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"letters and signs", Lines({"12abc", "abc", " -7", "+9", "x1"}, "\n"), {12, 0, -7, 9, 0}, {0, 0, 0, 0, 0}},
        {"wait wraps at 2^32", Lines({"0", "0", "1", "4294967297", "0"}, "\n"), {0, 0, 1, 1, 0}, {0, 0, 0, 0, 0}},
        {"16-bit fields keep the low bits", Lines({"40000", "-40000", "65538", "100000", "65545"}, "\n"),
         {-25536, 25536, 2, 100000, 9}, {0, 0, 0, 0, 0}},
        {"empty file", "", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"blank lines", "\n\n\n\n\n\n", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EventProgram program = Loaded(c.bytes);
        const Expected got1{program.eventX[1], program.eventY[1], program.eventEnabled[1], program.eventWait[1],
                            program.eventAction[1]};
        const Expected got2{program.eventX[2], program.eventY[2], program.eventEnabled[2], program.eventWait[2],
                            program.eventAction[2]};
        // Both events go through the same checks, so a value that slips into the neighbouring
        // event is caught as well.
        for (const auto& [got, want] : {std::pair{got1, c.event1}, std::pair{got2, c.event2}}) {
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.enabled, want.enabled);
            EXPECT_EQ(got.wait, want.wait);
            EXPECT_EQ(got.action, want.action);
        }
        // Everything past the end of the input reads as 0.
        EXPECT_EQ(program.eventWait[99], 0);
        EXPECT_EQ(program.eventAction[99], 0);
        EXPECT_EQ(program.alwaysOnTop, 0);
    }
}

TEST(ConfigurationFile, ReadsExactly496LinesAndTheOptionLast) {
    std::string bytes;
    for (int line = 1; line <= kConfigurationLines; ++line) bytes += std::to_string(line) + "\n";
    bytes += "777\n";  // never read
    const EventProgram program = Loaded(bytes);
    EXPECT_EQ(program.eventX[1], 1);
    EXPECT_EQ(program.eventAction[1], 5);
    EXPECT_EQ(program.eventX[99], 491);
    EXPECT_EQ(program.eventAction[99], 495);
    EXPECT_EQ(program.alwaysOnTop, 496);
}

// The first line is 200002 characters long and must count as one line, or the 3 would not reach
// event 1's y. Its leading spaces are skipped and its digits wrap, so the expected x comes from
// parsing the digits alone.
TEST(ConfigurationFile, AcceptsALineLongerThanTheReadBuffer) {
    const EventProgram program = Loaded(std::string(100000, ' ') + "42" + std::string(100000, '9') + "\n3\n");
    EXPECT_EQ(program.eventX[1], Low16(ParseDecimal("42" + std::string(100000, '9'))));
    EXPECT_EQ(program.eventY[1], 3);
}

// The reader goes through at most a few megabytes looking for its 496 lines, so
// that no file holds the window for as long as it is long; what comes after the
// last line is never read, however much of it there is.
TEST(ConfigurationFile, ReadingStopsPastTheLimitBeforeTheLastLine) {
    std::string program;
    for (int line = 1; line <= kConfigurationLines; ++line) program += "7\n";
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"one line longer than the limit", std::string(kReadLimitBytes + 1, '\0'), false},
        {"the last line ending past the limit", std::string(kReadLimitBytes, ' ') + program, false},
        {"exactly the limit", std::string(kReadLimitBytes - 2, ' ') + "5\n", true},
        {"a program followed by more than the limit", program + std::string(2 * kReadLimitBytes, 'x'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("long.klk");
        WriteBytes(path, c.bytes);
        EventProgram program = ResetProgram();
        // A value that no case contains: a successful load replaces it with 5 or 7, a refused one
        // must leave it.
        program.eventX[1] = 99;
        try {
            LoadConfigurationFile(path, program);
            // Also reached when a file that should be refused loads after all, and then fails the
            // test.
            EXPECT_TRUE(c.loads);
            EXPECT_NE(program.eventX[1], 99);
        } catch (const ConfigurationFileError& error) {
            EXPECT_FALSE(c.loads);
            EXPECT_EQ(error.kind(), ConfigurationFileError::Kind::TooLong);
            EXPECT_EQ(error.message(), "Cannot read " + path + ": too long for a program file (more than 4 MB).");
            EXPECT_EQ(program.eventX[1], 99);
        }
    }
}

// Every failure is told in a sentence that names the file.
TEST(ConfigurationFile, MessagesNameTheFileAndTheCause) {
    using Kind = ConfigurationFileError::Kind;
    // The cause is either an error number or a ready sentence part. Disk full and a failed read
    // have wordings of their own, other numbers here take the system's text, and a failed write
    // with number 0 is told as an input/output error, since the system's text for 0 would speak of
    // success.
    const struct {
        ConfigurationFileError error;
        const char* message;
    } cases[] = {
        {{Kind::CannotOpen, "/a/p.klk", EACCES}, "Cannot open /a/p.klk: Permission denied."},
        {{Kind::CannotOpen, "/dev/zero", std::string("not a regular file")},
         "Cannot open /dev/zero: not a regular file."},
        {{Kind::ReadFailed, "/a/p.klk", EIO}, "An unknown error occurred while accessing /a/p.klk."},
        {{Kind::WriteFailed, "/a/p.klk", ENOSPC}, "Disk full while accessing /a/p.klk."},
        {{Kind::WriteFailed, "/a/p.klk", EBUSY}, "Cannot save /a/p.klk: Device or resource busy."},
        {{Kind::WriteFailed, "/a/p.klk", 0}, "Cannot save /a/p.klk: Input/output error."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.message);
}

// The error carries kind, number, reason and path separately, so a caller can react to the kind
// without taking the message apart.
TEST(ConfigurationFile, AMissingFileCannotBeOpenedAndChangesNothing) {
    TempDir dir;
    EventProgram program = ResetProgram();
    program.eventX[4] = 123;
    try {
        LoadConfigurationFile(dir.File("absent.klk"), program);
        FAIL() << "loading a missing file succeeded";
    } catch (const ConfigurationFileError& error) {
        EXPECT_EQ(error.kind(), ConfigurationFileError::Kind::CannotOpen);
        EXPECT_EQ(error.errorNumber(), ENOENT);
#ifndef _WIN32
        // Windows words it as the system does (tests/platform/configuration_store_win32_test.cpp).
        EXPECT_EQ(error.reason(), std::strerror(ENOENT));
#endif
        EXPECT_EQ(error.path(), dir.File("absent.klk"));
    }
    EXPECT_EQ(program.eventX[4], 123);
}

// The target must be refused at opening, and the directory must still be there afterwards.
TEST(ConfigurationFile, SavingOverADirectoryCannotOpen) {
    TempDir dir;
    try {
        SaveConfigurationFile(ResetProgram(), dir.path().string());
        FAIL() << "saving over a directory succeeded";
    } catch (const ConfigurationFileError& error) {
        EXPECT_EQ(error.kind(), ConfigurationFileError::Kind::CannotOpen);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

}  // namespace
}  // namespace klikomat
