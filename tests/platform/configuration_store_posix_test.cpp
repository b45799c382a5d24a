/*
 * Stages input and output failures with Linux device files and a lowered file-size limit, and
 * checks that each surfaces as a ConfigurationFileError of the right kind. A failed load must
 * leave the caller's table alone, and a failed save must leave the old file alone with nothing
 * beside it. The last test saves through a symbolic link and checks that the link and the target's
 * mode survive.
 */
#include "model/configuration_file.h"
#include "platform/system/configuration_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>

#include "tests/support/program_table.h"
#include "tests/support/temp_dir.h"

// Failures that only POSIX systems can stage (a file that opens but cannot
// be read, a full device, a file-size limit) and the file's mode and links.
namespace klikomat {
namespace {

using testing::ExpectSameTable;
using testing::ReadBytes;
using testing::ResetFileBytes;
using testing::ResetProgram;
using testing::TempDir;
using testing::WriteBytes;

TEST(ConfigurationFile, AReadErrorLeavesTheTableAsItWas) {
    // A process's memory opens as a regular file, but reading it at offset 0
    // fails with an input error.
    EventProgram program = ResetProgram();
    // Gives the table contents of its own, so that a load that cleared or partly filled it before
    // failing would no longer match the copy.
    program.eventX[1] = 99;
    program.eventWait[50] = 12;
    program.alwaysOnTop = 1;
    const EventProgram before = program;
    try {
        LoadConfigurationFile("/proc/self/mem", program);
        FAIL() << "loading /proc/self/mem succeeded";
    } catch (const ConfigurationFileError& error) {
        EXPECT_EQ(error.kind(), ConfigurationFileError::Kind::ReadFailed);
    }
    ExpectSameTable(program, before);
}

TEST(ConfigurationFile, SavingToAFullDeviceReportsWriteFailed) {
    try {
        SaveConfigurationFile(ResetProgram(), "/dev/full");
        FAIL() << "saving to /dev/full succeeded";
    } catch (const ConfigurationFileError& error) {
        EXPECT_EQ(error.kind(), ConfigurationFileError::Kind::WriteFailed);
        // Every write to /dev/full fails with ENOSPC, so the reason must be the system's text for
        // that error.
        EXPECT_EQ(error.reason(), std::strerror(ENOSPC));
    }
    // The device node must still be there: a save that renamed a new file over the path would have
    // put a regular file in its place.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// Runs body with the process's file-size limit lowered, so writes fail part-way
// as on a full disk.
template <typename Body>
void WithFileSizeLimit(rlim_t bytes, Body body) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit lowered = saved;
    // Only the soft limit goes down. The hard limit stays, so the saved value can be restored
    // without privileges.
    lowered.rlim_cur = bytes;
    // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with EFBIG instead, so it must be ignored before the limit drops.
    auto* previousHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
}

TEST(ConfigurationFile, AFailedSaveLeavesThePreviousFileIntactAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("keep.klk");
    const std::string previous = "previous contents\n";
    WriteBytes(path, previous);

    // The 18 bytes of the previous contents were written before the limit applies. The body
    // catches the save's error itself, so the helper goes on to restore the limit and the handler.
    WithFileSizeLimit(100, [&] {
        try {
            SaveConfigurationFile(ResetProgram(), path);
            ADD_FAILURE() << "a save past the size limit succeeded";
        } catch (const ConfigurationFileError& error) {
            EXPECT_EQ(error.kind(), ConfigurationFileError::Kind::WriteFailed);
            EXPECT_EQ(error.path(), path);
        }
    });
    EXPECT_EQ(ReadBytes(path), previous);
    // One entry means that only keep.klk is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ConfigurationFile, SavingKeepsTheFilesPermissionsAndASymbolicLink) {
    TempDir dir;
    const std::string target = dir.File("real.klk");
    const std::string link = dir.File("link.klk");
    WriteBytes(target, "old\n");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(target, link);

    SaveConfigurationFile(ResetProgram(), link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), ResetFileBytes(0));
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace klikomat
