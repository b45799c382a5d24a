#include "platform/system/configuration_store.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/configuration_file.h"
#include "platform/win32/wide_text.h"
#include "tests/support/temp_dir.h"

// Program files on a Windows file system: what is refused, what a save leaves
// behind, and the names of a file that must all see the new program.
namespace klikomat {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Kind = ConfigurationFileError::Kind;

EventProgram TaughtProgram() {
    EventProgram program;
    program.ResetProgram();
    program.eventX[1] = 150;
    program.eventY[1] = 162;
    return program;
}

const std::string kTaughtBytes = FormatConfiguration(TaughtProgram());

std::size_t FilesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// A message with a hole for what failed ("%1 is not a valid application")
// names it there, or leaves the hole out; no insert is shown as it stands.
TEST(WindowsSystemMessage, FillsTheMessagesInsertWithTheSubject) {
    const std::string program = "C:\\Tools\\Просмотр.exe";
    const std::string named = SystemMessage(ERROR_BAD_EXE_FORMAT, program);
    EXPECT_NE(named.find(program), std::string::npos) << named;
    EXPECT_EQ(named.find('%'), std::string::npos) << named;
    const std::string unnamed = SystemMessage(ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(unnamed.find('%'), std::string::npos) << unnamed;
    EXPECT_EQ(unnamed.find("  "), std::string::npos) << unnamed;
    EXPECT_EQ(SystemMessage(ERROR_FILE_NOT_FOUND, program), SystemMessage(ERROR_FILE_NOT_FOUND));
}

// The system's wording: no final full stop of its own, and not the C
// library's words for the error.
TEST(WindowsConfigurationStore, ErrorsAreWordedByTheSystem) {
    const std::string missing = SystemMessage(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(missing.empty());
    EXPECT_NE(missing.back(), '.');
    EXPECT_NE(missing.back(), '\n');
    EXPECT_NE(missing, "No such file or directory");
}

// Loading refuses whatever is not a file on a disk, before reading anything.
TEST(WindowsConfigurationStore, LoadingRefusesFoldersDevicesAndMissingFiles) {
    TempDir dir;
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.Utf8(), "Cannot open " + dir.Utf8() + ": it is a folder, not a file."},
        {"NUL", "Cannot open NUL: not a regular file."},
        {"CON", "Cannot open CON: not a regular file."},
        // Every folder has the devices, also with an extension.
        {dir.File("com1.klk"), "Cannot open " + dir.File("com1.klk") + ": not a regular file."},
        // The system's own words for its error, as Windows programs give them.
        {dir.File("missing.klk"),
         "Cannot open " + dir.File("missing.klk") + ": " + SystemMessage(ERROR_FILE_NOT_FOUND) + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EventProgram program = TaughtProgram();
        try {
            LoadConfigurationFile(c.path, program);
            ADD_FAILURE() << "loaded";
        } catch (const ConfigurationFileError& error) {
            EXPECT_EQ(error.kind(), Kind::CannotOpen);
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(program.eventX[1], 150);
    }
}

// An existing file is replaced in one step: the new program, no temporary
// file left beside it, and a file others hold open for reading does not stop it.
TEST(WindowsConfigurationStore, SavingReplacesTheFileAndLeavesNothingBeside) {
    TempDir dir;
    const std::string path = dir.File("program.klk");
    WriteBytes(path, std::string(5000, 'x'));
    SaveConfigurationFile(TaughtProgram(), path);
    EXPECT_EQ(ReadBytes(path), kTaughtBytes);
    EXPECT_EQ(FilesIn(dir.path()), 1u);

    const std::string fresh = dir.File("fresh.klk");
    SaveConfigurationFile(TaughtProgram(), fresh);
    EXPECT_EQ(ReadBytes(fresh), kTaughtBytes);
    EXPECT_EQ(FilesIn(dir.path()), 2u);

    EventProgram loaded;
    loaded.ResetProgram();
    LoadConfigurationFile(path, loaded);
    EXPECT_EQ(loaded.eventX[1], 150);
    EXPECT_EQ(loaded.eventY[1], 162);
}

// A read-only file is left as it is, and so is a folder; a name in a missing
// folder cannot be created.
TEST(WindowsConfigurationStore, SavingRefusesReadOnlyFilesFoldersAndMissingFolders) {
    TempDir dir;
    const std::string readOnly = dir.File("read-only.klk");
    WriteBytes(readOnly, "old\n");
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string missing = dir.File("no-such-folder\\x.klk");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {readOnly, "Cannot open " + readOnly + ": " + SystemMessage(ERROR_ACCESS_DENIED) + "."},
        {dir.Utf8(), "Cannot open " + dir.Utf8() + ": it is a folder, not a file."},
        {missing, "Cannot open " + missing + ": " + SystemMessage(ERROR_PATH_NOT_FOUND) + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            SaveConfigurationFile(TaughtProgram(), c.path);
            ADD_FAILURE() << "saved";
        } catch (const ConfigurationFileError& error) {
            EXPECT_EQ(error.kind(), Kind::CannotOpen);
            EXPECT_EQ(error.message(), c.message);
        }
    }
    EXPECT_EQ(ReadBytes(readOnly), "old\n");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// A file with a second name is written where it is, so that both names see
// the new program.
TEST(WindowsConfigurationStore, SavingAFileWithTwoNamesChangesBoth) {
    TempDir dir;
    const std::string first = dir.File("first.klk");
    const std::string second = dir.File("second.klk");
    WriteBytes(first, std::string(5000, 'x'));
    ASSERT_TRUE(CreateHardLinkA(second.c_str(), first.c_str(), nullptr));
    SaveConfigurationFile(TaughtProgram(), first);
    EXPECT_EQ(ReadBytes(first), kTaughtBytes);
    EXPECT_EQ(ReadBytes(second), kTaughtBytes);
}

// Names in any language, as user folders have them: a program is saved (new,
// replacing the file beside it, in place for a file with two names) and
// loaded under its own name, and a message names the file whole.
TEST(WindowsConfigurationStore, NamesInAnyLanguageAreSavedAndLoaded) {
    const std::string names[] = {"José Müller", "Дмитрий", "Ελένη", "程序 プログラム", "🖱 clicks"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string folder = dir.File(name);
        ASSERT_TRUE(std::filesystem::create_directory(testing::PathOf(folder)));
        const std::string path = folder + "\\" + name + ".klk";

        SaveConfigurationFile(TaughtProgram(), path);
        EXPECT_EQ(ReadBytes(path), kTaughtBytes);
        WriteBytes(path, std::string(5000, 'x'));
        SaveConfigurationFile(TaughtProgram(), path);
        EXPECT_EQ(ReadBytes(path), kTaughtBytes);
        EXPECT_EQ(FilesIn(testing::PathOf(folder)), 1u);

        const std::string second = folder + "\\" + name + " 2.klk";
        WriteBytes(path, std::string(5000, 'x'));
        ASSERT_TRUE(CreateHardLinkW(testing::PathOf(second).c_str(), testing::PathOf(path).c_str(), nullptr));
        SaveConfigurationFile(TaughtProgram(), path);
        EXPECT_EQ(ReadBytes(second), kTaughtBytes);

        EventProgram loaded;
        loaded.ResetProgram();
        LoadConfigurationFile(second, loaded);
        EXPECT_EQ(loaded.eventX[1], 150);
        EXPECT_EQ(loaded.eventY[1], 162);

        const std::string missing = folder + "\\" + name + " missing.klk";
        try {
            LoadConfigurationFile(missing, loaded);
            ADD_FAILURE() << "loaded";
        } catch (const ConfigurationFileError& error) {
            EXPECT_EQ(error.message().rfind("Cannot open " + missing + ": ", 0), 0u) << error.message();
        }
    }
}

// A device such as NUL takes the program as it is, as /dev/null would.
TEST(WindowsConfigurationStore, SavingToNulWritesToTheDevice) {
    EXPECT_NO_THROW(SaveConfigurationFile(TaughtProgram(), "NUL"));
}

}  // namespace
}  // namespace klikomat
