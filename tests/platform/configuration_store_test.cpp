// Saving and loading program files on a real file system, including what only
// root can set up: other users' files, bind mounts and a full tmpfs, made in a
// private mount namespace of a child process.
#include "platform/system/configuration_store.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "model/configuration_file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The fsync and renameat calls made while g_recording is set, each with the
// paths it touched. The real calls still happen.
std::vector<std::string> g_fileCalls;
// Set only around the save in SavingSyncs, so that files made or removed by the test's own set-up
// do not enter the list.
bool g_recording = false;

// Linux shows each open descriptor as a link under /proc/self/fd, which leads to the path the file
// has at that moment. A descriptor that cannot be resolved gives an empty path instead of an
// exception.
std::string PathOf(int fd) {
    std::error_code ignored;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string();
}

}  // namespace

// Defined in the test program, this takes the place of the C library's fsync for calls bound
// through the dynamic linker. RTLD_NEXT finds the library's own function, which is looked up once
// and kept.
extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    // The path is taken at the time of the call, so a new file synced before its rename is listed
    // under its temporary name.
    if (g_recording) g_fileCalls.push_back("fsync " + PathOf(fd));
    return real(fd);
}

// Works as fsync above does. The noexcept has to agree with the C library's own declaration of
// renameat, or the definition would not compile.
extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*)>(dlsym(RTLD_NEXT, "renameat"));
    // Both names are joined to the path of their directory descriptor, so an entry reads "rename"
    // followed by the full old path and the full new path.
    if (g_recording) {
        g_fileCalls.push_back("rename " + PathOf(fromDirectory) + "/" + from + " " + PathOf(toDirectory) + "/" + to);
    }
    return real(fromDirectory, from, toDirectory, to);
}

namespace klikomat {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Used as plain numbers, so no account has to be looked up in the child.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// The exit code by which a child says that its surroundings could not be set up. It must differ
// from 0, which means that the body ran to its end.
constexpr int kSkipped = 77;
constexpr unsigned kChildSeconds = 10;

// The program every test here saves. LoadingRefuses also starts from it and looks for the 123 in
// eventX[1] after a refused load.
EventProgram SavedProgram() {
    EventProgram program;
    program.ResetProgram();
    program.eventX[1] = 123;
    program.eventWait[7] = 42;
    return program;
}

// The expected bytes come from FormatConfiguration itself, so these tests check how the bytes
// reach the disk and not whether the format is right. They are built on first use and kept.
const std::string& NewBytes() {
    static const std::string bytes = FormatConfiguration(SavedProgram());
    return bytes;
}

// Directory iteration has no fixed order, so the names are sorted to be comparable. Names starting
// with a dot are included, which is how a forgotten temporary file shows up.
std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Puts one space between names, so "disk" and "p.klk" become "disk p.klk". An empty directory
// gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

// Uses lstat, so a symbolic link is described itself and not its target. If the call fails, the
// zeroed structure comes back. The word struct is needed because a function named stat hides the
// type's name.
struct stat StatOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// What a child process's checks found wrong, one line each.
class Checks {
public:
    // A gtest assertion failing in the child would be lost with that process, so failures are
    // gathered as text, which InChild carries to the parent.
    void Expect(bool ok, const std::string& what) {
        if (!ok) m_failures += what + "\n";
    }
    template <typename T>
    void ExpectEqual(const T& got, const T& want, const std::string& what) {
        // Both arguments must have the very same type, which is why callers spell out mode_t{0640}
        // or std::string("p.klk") for the expected value.
        if (!(got == want)) m_failures += what + "\n";
    }
    void ExpectBytes(const fs::path& path, const std::string& want) {
        const std::string got = ReadBytes(path.string());
        // The report shows sizes and only the first 12 bytes. That is enough to recognise kOld,
        // which is exactly 12 bytes long.
        if (got != want) {
            m_failures += path.filename().string() + " holds " + std::to_string(got.size()) + " bytes starting '" +
                          got.substr(0, 12) + "', not the expected " + std::to_string(want.size()) + "\n";
        }
    }
    const std::string& failures() const { return m_failures; }

private:
    // Empty means that every check passed; the parent compares it with "".
    std::string m_failures;
};

// Every value but Self needs the test itself to run as root; without that, InChild reports the
// case as skipped and forks nothing.
enum class Who {
    Self,     // the test's own user
    Root,     // root, for files of other users
    Nobody,   // root sets the files up, then the save runs as nobody
    Mounts,   // root in a private mount namespace
};

// Has three outcomes: skipped, with the reason in message; neither skipped nor finished, when the
// child was killed or exited with another code; and finished, when message and failures are what
// the body wrote. Callers look at skipped first.
struct ChildResult {
    bool skipped = false;
    bool finished = false;
    std::string message;
    std::string failures;
};

// Runs body in a child process as who, cut off after kChildSeconds so that a
// hang fails the test instead of holding it. body writes the message of what it
// did ("" when it succeeded) and the failures its checks found, and calls
// becomeUser between setting files up and acting on them.
using ChildBody = std::function<void(std::string& message, Checks& checks, const std::function<void()>& becomeUser)>;

// Forks, lets the child run the body, and reads its report from a pipe until the child is gone.
// Variables the body changes in the child do not reach the parent; only the report, the exit code
// and the files on disk do.
ChildResult InChild(Who who, const ChildBody& body) {
    ChildResult result;
    const bool root = ::geteuid() == 0;
    if (who != Who::Self && !root) {
        result.skipped = true;
        result.message = "needs root";
        return result;
    }
    int channel[2];
    if (::pipe(channel) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        ::alarm(kChildSeconds);
        // Making every mount private, down from the root, keeps the mounts made by the body from
        // spreading to the rest of the system. They vanish with the namespace when the child ends,
        // so the parent has nothing to unmount.
        if (who == Who::Mounts &&
            (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
            _exit(kSkipped);
        }
        // The order matters: once the user is no longer root, the groups can no longer be changed.
        // Setting the real, effective and saved ids together leaves no way back to root. For every
        // other Who this does nothing.
        const auto becomeUser = [who] {
            if (who == Who::Nobody &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                 ::setresuid(kNobody, kNobody, kNobody) != 0)) {
                _exit(kSkipped);
            }
        };
        std::string message;
        Checks checks;
        body(message, checks, becomeUser);
        // A zero byte parts the message from the failures, since the failures themselves hold line
        // breaks. The message must therefore contain no zero byte.
        const std::string report = message + '\0' + checks.failures();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], report.data(), report.size());
        // Leaves without unwinding the stack or running exit handlers, so the child's copies of
        // the test's objects, such as its TempDir, are not destroyed here as well as in the
        // parent.
        _exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    // Read returns 0 only once every write end is closed, which is why the parent closes its own
    // before this loop. Reading before waiting also keeps a child with a long report from blocking
    // on a full pipe.
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        report.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked before anything else, because a child that gave up on its set-up wrote no report
    // worth comparing.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped) {
        result.skipped = true;
        result.message = who == Who::Mounts ? "no private mount namespace here" : "cannot become nobody";
        return result;
    }
    // A child ended by the alarm was killed by a signal, so WIFEXITED is false and the result
    // stays unfinished. A crash looks the same.
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A child that died before writing leaves an empty report with no zero byte: the message is
    // then empty and the failures stay empty too.
    const auto split = report.find('\0');
    result.message = report.substr(0, split);
    if (split != std::string::npos) result.failures = report.substr(split + 1);
    return result;
}

// The message of an error with the file's path written as FILE.
std::string WithFile(const ConfigurationFileError& error, const std::string& path) {
    // Temporary directories change from run to run, so the path is replaced to give a fixed text.
    // The search starts afresh after each replacement, so the path must not be empty or occur
    // within "FILE".
    std::string text = error.message();
    for (auto at = text.find(path); at != std::string::npos; at = text.find(path)) text.replace(at, path.size(), "FILE");
    return text;
}

// Call this only from a body run by InChild: on failure it ends the whole process with kSkipped,
// which the parent turns into a skipped test.
void Mount(const std::string& source, const fs::path& target, const char* type, unsigned long flags,
           const char* options = nullptr) {
    if (::mount(source.c_str(), target.c_str(), type, flags, options) != 0) {
        std::perror(("mount " + target.string()).c_str());
        _exit(kSkipped);
    }
}

// Mounts a tmpfs of one page on directory and fills it, leaving keep with its bytes.
void FullDisk(const fs::path& directory, const std::string& keep, const std::string& keepBytes) {
    fs::create_directory(directory);
    // The size holds two pages of 4096 bytes. With kOld in the kept file, that file takes one and
    // the filler the other; an empty kept file leaves both to the filler.
    Mount("tmpfs", directory, "tmpfs", 0, "size=8k");
    WriteBytes((directory / keep).string(), keepBytes);
    const int filler = ::open((directory / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string page(4096, 'f');
    // Whole pages are written until one fails, then single bytes, so that no remainder is left for
    // a later save to use.
    while (::write(filler, page.data(), page.size()) > 0) {
    }
    while (::write(filler, "f", 1) > 0) {
    }
    ::close(filler);
}

// Changes a symbolic link itself and not its target. A failure is printed but does not stop the
// child.
void Chown(const fs::path& path, uid_t user, gid_t group) {
    if (::lchown(path.c_str(), user, group) != 0) std::perror(("chown " + path.string()).c_str());
}

// One row of the Saving test. Within the child, prepare runs with the starting rights, then the
// user changes if who asks for it, then the save and verify run with what rights are left.
struct SaveCase {
    const char* name;
    Who who;
    // Makes the files (and mounts) in dir; returns the path to save to.
    std::function<fs::path(const fs::path& dir)> prepare;
    // What the save says, FILE standing for the path; empty when it saves.
    std::string message;
    std::function<void(const fs::path& dir, Checks& checks)> verify;
};

// Googletest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the structure.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class Saving : public ::testing::TestWithParam<SaveCase> {};

// Each case saves one program to a file set up as the user left it, and checks
// what the user finds afterwards.
TEST_P(Saving, KeepsWhatASaveMustKeep) {
    const SaveCase& c = GetParam();
    TempDir temp;
    // Lets every user enter and list the directory, which the cases that turn into nobody need in
    // order to reach their files.
    fs::permissions(temp.path(), fs::perms(0755));
    const fs::path dir = temp.path();
    const ChildResult result = InChild(c.who, [&](std::string& message, Checks& checks, const auto& becomeUser) {
        const fs::path path = c.prepare(dir);
        becomeUser();
        try {
            SaveConfigurationFile(SavedProgram(), path.string());
        } catch (const ConfigurationFileError& error) {
            // Stays empty when the save succeeds, so a save that should have been refused fails
            // the comparison with the expected message.
            message = WithFile(error, path.string());
        }
        c.verify(dir, checks);
    });
    // Skipping has to happen here in the parent, where googletest keeps the result.
    if (result.skipped) GTEST_SKIP() << result.message;
    ASSERT_TRUE(result.finished) << "the save did not end within " << kChildSeconds << " s";
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.failures, "");
}

const std::string kOld = "old program\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Saving,
    ::testing::Values(
        SaveCase{"AnOrdinaryFileIsReplacedWithItsMode", Who::Self,
                 [](const fs::path& dir) {
                     WriteBytes((dir / "p.klk").string(), kOld);
                     // Group-readable but closed to others. A new file made with default rights
                     // and put in the old one's place would most likely show a different mode.
                     fs::permissions(dir / "p.klk", fs::perms(0640));
                     return dir / "p.klk";
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectBytes(dir / "p.klk", NewBytes());
                     // The mask drops the file type bits and keeps the permissions with the set-id
                     // and sticky bits.
                     checks.ExpectEqual(StatOf(dir / "p.klk").st_mode & 07777, mode_t{0640}, "the mode changed");
                     checks.ExpectEqual(Joined(Names(dir)), std::string("p.klk"), "other files are left");
                 }},
        SaveCase{"AWritableFileInAReadOnlyDirectoryIsWrittenInPlace", Who::Nobody,
                 [](const fs::path& dir) {
                     fs::create_directory(dir / "ro");
                     WriteBytes((dir / "ro" / "p.klk").string(), kOld);
                     fs::permissions(dir / "ro" / "p.klk", fs::perms(0644));
                     // Nobody may write the file but cannot create or rename anything in the
                     // directory, although it owns it. Replacing the file is thus impossible, and
                     // writing into it is the only way left.
                     fs::permissions(dir / "ro", fs::perms(0555));
                     Chown(dir / "ro", kNobody, kNoGroup);
                     Chown(dir / "ro" / "p.klk", kNobody, kNoGroup);
                     return dir / "ro" / "p.klk";
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectBytes(dir / "ro" / "p.klk", NewBytes());
                     checks.ExpectEqual(Joined(Names(dir / "ro")), std::string("p.klk"), "other files are left");
                 }},
        SaveCase{"ANewFileInAReadOnlyDirectoryIsRefused", Who::Nobody,
                 [](const fs::path& dir) {
                     fs::create_directory(dir / "ro");
                     // There is no file to write into and none can be made, so the save must fail
                     // and leave the directory empty.
                     fs::permissions(dir / "ro", fs::perms(0555));
                     Chown(dir / "ro", kNobody, kNoGroup);
                     return dir / "ro" / "p.klk";
                 },
                 "Cannot open FILE: Permission denied.",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectEqual(Joined(Names(dir / "ro")), std::string(), "files were made");
                 }},
        SaveCase{"AReadOnlyFileIsRefusedEvenToRoot", Who::Self,
                 [](const fs::path& dir) {
                     WriteBytes((dir / "p.klk").string(), kOld);
                     // No one has write permission. The kernel would let root open the file all
                     // the same, so when the tests run as root the refusal has to come from the
                     // mode bits and not from a failing open.
                     fs::permissions(dir / "p.klk", fs::perms(0444));
                     return dir / "p.klk";
                 },
                 "Cannot open FILE: Permission denied.",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectBytes(dir / "p.klk", kOld);
                     checks.ExpectEqual(StatOf(dir / "p.klk").st_mode & 07777, mode_t{0444}, "the mode changed");
                     checks.ExpectEqual(Joined(Names(dir)), std::string("p.klk"), "other files are left");
                 }},
        SaveCase{"ABindMountedFileIsWrittenInPlace", Who::Mounts,
                 [](const fs::path& dir) {
                     WriteBytes((dir / "p.klk").string(), kOld);
                     WriteBytes((dir / "mounted.klk").string(), kOld);
                     // A file that is a mount point cannot be replaced by a rename, so the save
                     // has to write into it. The mount covers the p.klk written above, and both
                     // names now lead to the file of mounted.klk.
                     Mount((dir / "mounted.klk").string(), dir / "p.klk", nullptr, MS_BIND);
                     return dir / "p.klk";
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectBytes(dir / "mounted.klk", NewBytes());
                     checks.ExpectEqual(Joined(Names(dir)), std::string("mounted.klk p.klk"), "other files are left");
                 }},
        SaveCase{"AReadOnlyBindMountSaysWhy", Who::Mounts,
                 [](const fs::path& dir) {
                     WriteBytes((dir / "p.klk").string(), kOld);
                     WriteBytes((dir / "mounted.klk").string(), kOld);
                     Mount((dir / "mounted.klk").string(), dir / "p.klk", nullptr, MS_BIND);
                     // The read-only flag takes effect only in a second step, a remount of the
                     // bind. With MS_BIND it applies to this mount alone, so mounted.klk stays
                     // writable under its own name.
                     Mount("", dir / "p.klk", nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY);
                     return dir / "p.klk";
                 },
                 "Cannot open FILE: Read-only file system.",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectBytes(dir / "mounted.klk", kOld);
                     checks.ExpectEqual(Joined(Names(dir)), std::string("mounted.klk p.klk"), "other files are left");
                 }},
        SaveCase{"ABindMountedFileOnAFullDiskSaysSo", Who::Mounts,
                 [](const fs::path& dir) {
                     // The kept file is empty and the filler takes all the space, so writing into
                     // it in place has no room at all, while the directory around p.klk still has
                     // some.
                     FullDisk(dir / "disk", "mounted.klk", "");
                     WriteBytes((dir / "p.klk").string(), kOld);
                     Mount((dir / "disk" / "mounted.klk").string(), dir / "p.klk", nullptr, MS_BIND);
                     return dir / "p.klk";
                 },
                 "Disk full while accessing FILE.",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectEqual(Joined(Names(dir)), std::string("disk p.klk"), "other files are left");
                 }},
        SaveCase{"AFullDiskLeavesTheOldFileWhole", Who::Mounts,
                 [](const fs::path& dir) {
                     // Here the directory of the file is full as well, so not even a temporary
                     // file can be written. The old bytes must survive, and only the filler may
                     // stand beside them.
                     FullDisk(dir / "disk", "p.klk", kOld);
                     return dir / "disk" / "p.klk";
                 },
                 "Disk full while accessing FILE.",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectBytes(dir / "disk" / "p.klk", kOld);
                     checks.ExpectEqual(Joined(Names(dir / "disk")), std::string("filler p.klk"),
                                        "other files are left");
                 }},
        SaveCase{"ANameAsLongAsANameCanBe", Who::Self,
                 [](const fs::path& dir) {
                     // Where names may have 255 bytes, adding ten or more to these 246 would go
                     // over, so the name of a temporary file cannot be this name with a long
                     // ending.
                     WriteBytes((dir / std::string(246, 'n')).string(), kOld);
                     return dir / std::string(246, 'n');
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectBytes(dir / std::string(246, 'n'), NewBytes());
                     checks.ExpectEqual(Names(dir).size(), std::size_t{1}, "other files are left");
                 }},
        SaveCase{"ADanglingLinkGetsItsTargetAndStays", Who::Self,
                 [](const fs::path& dir) {
                     // The link's text is relative and counts from the directory of the link, not
                     // from the working directory. The target does not exist yet, and the save has
                     // to create it.
                     fs::create_symlink("target.klk", dir / "link.klk");
                     return dir / "link.klk";
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     checks.Expect(fs::is_symlink(dir / "link.klk"), "the link is gone");
                     checks.ExpectEqual(fs::read_symlink(dir / "link.klk"), fs::path("target.klk"), "the link moved");
                     checks.ExpectBytes(dir / "target.klk", NewBytes());
                     checks.ExpectEqual(Joined(Names(dir)), std::string("link.klk target.klk"),
                                        "other files are left");
                 }},
        SaveCase{"AChainOfLinksEndingInAnotherDirectory", Who::Self,
                 [](const fs::path& dir) {
                     fs::create_directory(dir / "sub");
                     // The first link holds a full path and the second a relative one, so each
                     // step has to be resolved from the directory of the link being followed. The
                     // program must end up in sub.
                     fs::create_symlink(dir / "second.klk", dir / "first.klk");
                     fs::create_symlink("sub/target.klk", dir / "second.klk");
                     return dir / "first.klk";
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     checks.Expect(fs::is_symlink(dir / "first.klk") && fs::is_symlink(dir / "second.klk"),
                                   "a link is gone");
                     checks.ExpectBytes(dir / "sub" / "target.klk", NewBytes());
                     // Looks in the directory of the final target, where a temporary file made for
                     // the rename would have been left.
                     checks.ExpectEqual(Joined(Names(dir / "sub")), std::string("target.klk"), "other files are left");
                 }},
        SaveCase{"ALinkIntoAMissingDirectorySaysWhy", Who::Self,
                 [](const fs::path& dir) {
                     // The link can be read, but the directory it points into does not exist, so
                     // no file can be created and the link must stay as it is.
                     fs::create_symlink("missing/target.klk", dir / "link.klk");
                     return dir / "link.klk";
                 },
                 "Cannot open FILE: No such file or directory.",
                 [](const fs::path& dir, Checks& checks) {
                     checks.Expect(fs::is_symlink(dir / "link.klk"), "the link is gone");
                     checks.ExpectEqual(Joined(Names(dir)), std::string("link.klk"), "files were made");
                 }},
        SaveCase{"AnotherUsersFileKeepsItsOwnerGroupAndMode", Who::Root,
                 [](const fs::path& dir) {
                     WriteBytes((dir / "p.klk").string(), kOld);
                     // The ids need no matching accounts. A file newly made by root would belong
                     // to root, so a save that replaces this one has to hand over the owner and
                     // group too.
                     Chown(dir / "p.klk", 1234, 5678);
                     fs::permissions(dir / "p.klk", fs::perms(0640));
                     return dir / "p.klk";
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     const struct stat status = StatOf(dir / "p.klk");
                     checks.ExpectEqual(status.st_uid, uid_t{1234}, "the owner changed");
                     checks.ExpectEqual(status.st_gid, gid_t{5678}, "the group changed");
                     checks.ExpectEqual(status.st_mode & 07777, mode_t{0640}, "the mode changed");
                     checks.ExpectBytes(dir / "p.klk", NewBytes());
                     checks.ExpectEqual(Joined(Names(dir)), std::string("p.klk"), "other files are left");
                 }},
        SaveCase{"AFileSharedWithTheUsersGroupIsWrittenInPlace", Who::Nobody,
                 [](const fs::path& dir) {
                     fs::create_directory(dir / "shared");
                     Chown(dir / "shared", kNobody, kNoGroup);
                     WriteBytes((dir / "shared" / "p.klk").string(), kOld);
                     // Nobody may write the file through its group and could make a new one in the
                     // directory, but only root can give a file to user 1234. Replacing it would
                     // change the owner, so it must be written in place.
                     Chown(dir / "shared" / "p.klk", 1234, kNoGroup);
                     fs::permissions(dir / "shared" / "p.klk", fs::perms(0664));
                     return dir / "shared" / "p.klk";
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectEqual(StatOf(dir / "shared" / "p.klk").st_uid, uid_t{1234}, "the owner changed");
                     checks.ExpectBytes(dir / "shared" / "p.klk", NewBytes());
                     checks.ExpectEqual(Joined(Names(dir / "shared")), std::string("p.klk"), "other files are left");
                 }},
        SaveCase{"EveryNameOfAHardLinkedFileSeesTheNewProgram", Who::Self,
                 [](const fs::path& dir) {
                     WriteBytes((dir / "p.klk").string(), kOld);
                     // Both names share one inode. A rename would put p.klk on a new inode and
                     // leave other.klk with the old program.
                     fs::create_hard_link(dir / "p.klk", dir / "other.klk");
                     return dir / "p.klk";
                 },
                 "",
                 [](const fs::path& dir, Checks& checks) {
                     checks.ExpectBytes(dir / "other.klk", NewBytes());
                     // Equal inode numbers show that the two names still mean one file, and not
                     // two files with the same bytes.
                     checks.ExpectEqual(StatOf(dir / "p.klk").st_ino, StatOf(dir / "other.klk").st_ino,
                                        "the names were split");
                     checks.ExpectEqual(Joined(Names(dir)), std::string("other.klk p.klk"), "other files are left");
                 }},
        SaveCase{"AFifoIsRefusedWithoutWaiting", Who::Self,
                 [](const fs::path& dir) {
                     ::mkfifo((dir / "p.klk").c_str(), 0644);
                     // Opening a FIFO for writing normally waits for a reader, and none ever
                     // comes. A save that waited would be cut off by the child's alarm and fail as
                     // unfinished.
                     return dir / "p.klk";
                 },
                 "Cannot open FILE: not a regular file.",
                 [](const fs::path& dir, Checks& checks) {
                     checks.Expect(fs::is_fifo(dir / "p.klk"), "the FIFO is gone");
                     checks.ExpectEqual(Joined(Names(dir)), std::string("p.klk"), "other files are left");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the LoadingRefuses test. The device cases ignore dir and name a fixed path, while the
// others make what they need in it.
struct LoadCase {
    const char* name;
    std::function<std::string(const fs::path& dir)> prepare;  // returns the path to load
    std::string message;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

// Each kind would go wrong in its own way if it were read: /dev/zero without end, /dev/null like
// an empty file, and a FIFO by waiting for a writer.
class LoadingRefuses : public ::testing::TestWithParam<LoadCase> {};

// Nothing but a regular file is read, and nothing waits: a file that never
// ends or a FIFO with no writer would hold the caller for good.
TEST_P(LoadingRefuses, WhatIsNotARegularFile) {
    const LoadCase& c = GetParam();
    TempDir temp;
    const fs::path dir = temp.path();
    const ChildResult result = InChild(Who::Self, [&](std::string& message, Checks& checks, const auto&) {
        const std::string path = c.prepare(dir);
        // Starts with known contents, so that a refused load that had touched the table would show
        // in eventX[1].
        EventProgram program = SavedProgram();
        try {
            LoadConfigurationFile(path, program);
        } catch (const ConfigurationFileError& error) {
            message = WithFile(error, path);
        }
        checks.ExpectEqual(program.eventX[1], std::int16_t{123}, "the program changed");
    });
    ASSERT_TRUE(result.finished) << "the load did not end within " << kChildSeconds << " s";
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.failures, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingRefuses,
    ::testing::Values(
        LoadCase{"AFileThatNeverEnds", [](const fs::path&) { return std::string("/dev/zero"); },
                 "Cannot open FILE: not a regular file."},
        LoadCase{"AnEmptyDevice", [](const fs::path&) { return std::string("/dev/null"); },
                 "Cannot open FILE: not a regular file."},
        LoadCase{"AFifoWithNoWriter",
                 [](const fs::path& dir) {
                     ::mkfifo((dir / "p.klk").c_str(), 0644);
                     return (dir / "p.klk").string();
                 },
                 "Cannot open FILE: not a regular file."},
        LoadCase{"ALinkToAFifo",
                 [](const fs::path& dir) {
                     ::mkfifo((dir / "fifo").c_str(), 0644);
                     // The check has to look at what the link leads to: the link itself is
                     // harmless, but following it reaches the FIFO.
                     fs::create_symlink("fifo", dir / "p.klk");
                     return (dir / "p.klk").string();
                 },
                 "Cannot open FILE: not a regular file."},
        LoadCase{"ADirectory", [](const fs::path& dir) { return dir.string(); }, "Cannot open FILE: Is a directory."}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the SavingSyncs test. The calls are compared in order and in full, so an extra sync
// fails as well as a missing one.
struct SyncCase {
    const char* name;
    std::function<void(const fs::path& dir)> prepare;
    std::vector<std::string> calls;  // DIR for the directory, TMP for the new file's name
};

void PrintTo(const SyncCase& c, std::ostream* out) { *out << c.name; }

class SavingSyncs : public ::testing::TestWithParam<SyncCase> {};

// A saved program survives a power cut: the new file reaches the disk before it
// takes the old one's name, and the name change reaches it before Save returns.
TEST_P(SavingSyncs, TheFileBeforeTheRenameAndTheDirectoryAfter) {
    const SyncCase& c = GetParam();
    TempDir temp;
    // The recorded paths come from /proc with all links resolved, so the directory must be in the
    // same form for the replacement by DIR to match.
    const fs::path dir = fs::canonical(temp.path());
    c.prepare(dir);
    // The list is shared by all cases and has to start empty. The save runs in this process and
    // not through InChild, because calls recorded in a child would be lost with it.
    g_fileCalls.clear();
    g_recording = true;
    SaveConfigurationFile(SavedProgram(), (dir / "p.klk").string());
    g_recording = false;

    std::vector<std::string> calls;
    // The temporary name ends in a part that varies, so the whole name is reduced to TMP.
    const std::regex temporary(R"(\.klikomat-[a-z0-9]+)");
    for (std::string call : g_fileCalls) {
        // With the directory /tmp/x, "rename /tmp/x/.klikomat-a1 /tmp/x/p.klk" first becomes
        // "rename DIR/.klikomat-a1 DIR/p.klk", and the expression then makes it "rename DIR/TMP
        // DIR/p.klk".
        for (auto at = call.find(dir.string()); at != std::string::npos; at = call.find(dir.string())) {
            call.replace(at, dir.string().size(), "DIR");
        }
        calls.push_back(std::regex_replace(call, temporary, "TMP"));
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(ReadBytes((dir / "p.klk").string()), NewBytes());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavingSyncs,
    ::testing::Values(
        SyncCase{"ANewFile", [](const fs::path&) {}, {"fsync DIR/TMP", "rename DIR/TMP DIR/p.klk", "fsync DIR"}},
        SyncCase{"AReplacedFile", [](const fs::path& dir) { WriteBytes((dir / "p.klk").string(), "old\n"); },
                 {"fsync DIR/TMP", "rename DIR/TMP DIR/p.klk", "fsync DIR"}},
        SyncCase{"AFileWrittenInPlace",
                 [](const fs::path& dir) {
                     WriteBytes((dir / "p.klk").string(), "old\n");
                     // A second name forces the write into the existing file. No name changes
                     // then, so only the file itself is synced and the directory is not.
                     fs::create_hard_link(dir / "p.klk", dir / "other.klk");
                 },
                 {"fsync DIR/p.klk"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace klikomat
