#include "platform/system/configuration_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>

#include "model/configuration_file.h"
#include "platform/posix/safe_save.h"

namespace klikomat {

namespace {

namespace fs = std::filesystem;
using Kind = ConfigurationFileError::Kind;

constexpr int kMaxLinkHops = 40;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void Fail(Kind kind, const std::string& path, int errorNumber) {
    // A quota reached is a full disk for the one who saves.
    throw ConfigurationFileError(kind, path, errorNumber == EDQUOT ? ENOSPC : errorNumber);
}

[[noreturn]] void FailNotRegular(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) Fail(Kind::CannotOpen, path, EISDIR);
    throw ConfigurationFileError(Kind::CannotOpen, path, std::string("not a regular file"));
}

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Opens without waiting: a FIFO with no other end, or a device waiting for a
// carrier, would otherwise hold the caller in open() for good. The descriptor
// then blocks again, as an ordinary file's does.
Descriptor OpenWithoutWaiting(const fs::path& path, int flags, mode_t mode = 0) {
    Descriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (fd) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) Fail(Kind::WriteFailed, path, written < 0 ? errno : EIO);
        done += static_cast<std::size_t>(written);
    }
}

// Written data can still fail to reach the disk: only fsync and close say so.
void SyncAndClose(Descriptor fd, const std::string& path) {
    if (::fsync(fd.get()) != 0) Fail(Kind::WriteFailed, path, errno);
    if (::close(fd.release()) != 0 && errno != EINTR) Fail(Kind::WriteFailed, path, errno);
}

// The file a save writes: path with the symbolic links of its last component
// followed, to a target that need not exist yet.
fs::path FollowLinks(const std::string& path) {
    fs::path current(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) Fail(Kind::CannotOpen, path, error.value());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    Fail(Kind::CannotOpen, path, ELOOP);
}

// A new, empty file in directory under a short name of its own: the target's
// name may be as long as a name can be, leaving no room for a suffix.
Descriptor CreateTemporary(int directory, mode_t mode, std::string& name) {
    static std::mt19937 generator{std::random_device{}()};
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = ".klikomat-";
        for (int i = 0; i < 8; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
        Descriptor fd(::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd || errno != EEXIST) return fd;
    }
    return Descriptor();
}

// Writes text to a new file beside target and renames it over target, so that
// a failure leaves the previous file whole. False, with nothing left behind,
// when the new file cannot be made or made to look like the old one (existing,
// when there is one), or cannot be renamed into place: the caller then writes
// in place. A failure to write or sync the new file is a save that failed.
bool ReplaceBeside(const std::string& text, const fs::path& target, const struct stat* existing, mode_t newFileMode,
                   const std::string& path) {
    const fs::path parent = target.parent_path();
    Descriptor directory(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) return false;
    std::string name;
    // A new file takes the mode a plain creation would give it.
    Descriptor file = CreateTemporary(directory.get(), existing != nullptr ? S_IRUSR | S_IWUSR : newFileMode, name);
    if (!file) {
        // On a full disk the write in place could lose the old program too.
        if (errno == ENOSPC || errno == EDQUOT) Fail(Kind::WriteFailed, path, errno);
        return false;
    }
    auto discard = [&] { ::unlinkat(directory.get(), name.c_str(), 0); };

    if (existing != nullptr) {
        // Only root, or an owner keeping a group of theirs, can give the new
        // file the old one's owner and group.
        struct stat made {};
        const bool sameOwner =
            ::fstat(file.get(), &made) == 0 && made.st_uid == existing->st_uid && made.st_gid == existing->st_gid;
        if ((!sameOwner && ::fchown(file.get(), existing->st_uid, existing->st_gid) != 0) ||
            ::fchmod(file.get(), existing->st_mode & 07777) != 0) {
            discard();
            return false;
        }
    }
    try {
        WriteAll(file.get(), text, path);
        SyncAndClose(std::move(file), path);
    } catch (...) {
        discard();
        throw;
    }
    // Bind mounts, some network and union file systems refuse a rename onto
    // the target; the target can still be written where it is.
    if (::renameat(directory.get(), name.c_str(), directory.get(), target.filename().c_str()) != 0) {
        discard();
        return false;
    }
    // The rename is on the disk only once the directory is. The program is
    // saved by now either way, so a directory that cannot be synced is no failure.
    ::fsync(directory.get());
    return true;
}

// Rewrites an open file from its start and cuts off the rest: the blocks the
// old program held are written over before any new one is needed.
void WriteInPlace(Descriptor file, const std::string& text, const std::string& path) {
    WriteAll(file.get(), text, path);
    if (::ftruncate(file.get(), static_cast<off_t>(text.size())) != 0) Fail(Kind::WriteFailed, path, errno);
    SyncAndClose(std::move(file), path);
}

void SaveNewFile(const std::string& text, const fs::path& target, mode_t newFileMode, const std::string& path) {
    if (ReplaceBeside(text, target, nullptr, newFileMode, path)) return;
    Descriptor file = OpenWithoutWaiting(target, O_WRONLY | O_CREAT, newFileMode);
    if (!file) Fail(Kind::CannotOpen, path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) Fail(Kind::CannotOpen, path, errno);
    if (!S_ISREG(status.st_mode)) FailNotRegular(path, status.st_mode);
    WriteInPlace(std::move(file), text, path);
}

bool RefusedForSaving(mode_t mode) { return !S_ISREG(mode) && !S_ISCHR(mode); }

}  // namespace

void SaveConfigurationFile(const EventProgram& program, const std::string& path) {
    SaveFileSafely(FormatConfiguration(program), path, 0666);
}

void SaveFileSafely(const std::string& text, const std::string& path, mode_t newFileMode) {
    const fs::path target = FollowLinks(path);

    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) Fail(Kind::CannotOpen, path, errno);
        SaveNewFile(text, target, newFileMode, path);
        return;
    }
    // Nothing is opened that would wait for a reader or is a disk itself.
    if (RefusedForSaving(status.st_mode)) FailNotRegular(path, status.st_mode);

    // Opened for writing first, as a plain write would be: a read-only file or
    // file system refuses here, whichever way the program is then written.
    Descriptor file = OpenWithoutWaiting(target, O_WRONLY);
    if (!file) Fail(Kind::CannotOpen, path, errno);
    if (::fstat(file.get(), &status) != 0) Fail(Kind::CannotOpen, path, errno);
    if (RefusedForSaving(status.st_mode)) FailNotRegular(path, status.st_mode);
    if (S_ISCHR(status.st_mode)) {
        // A device such as /dev/full: nothing to replace, nothing to sync.
        WriteAll(file.get(), text, path);
        if (::close(file.release()) != 0 && errno != EINTR) Fail(Kind::WriteFailed, path, errno);
        return;
    }
    // Root may open a file that no one may write; it is left alone all the same.
    if ((status.st_mode & kAnyWrite) == 0) Fail(Kind::CannotOpen, path, EACCES);
    // Every other name of the file must see the new program too.
    if (status.st_nlink == 1 && ReplaceBeside(text, target, &status, newFileMode, path)) return;
    WriteInPlace(std::move(file), text, path);
}

std::string LoadConfigurationFile(const std::string& path, EventProgram& program) {
    // Looked at before it is opened, as opening a device can act on it.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) FailNotRegular(path, status.st_mode);
    Descriptor fd = OpenWithoutWaiting(path, O_RDONLY);
    if (!fd) Fail(Kind::CannotOpen, path, errno);
    // And again once open, in case the name changed hands in between.
    if (::fstat(fd.get(), &status) != 0) Fail(Kind::CannotOpen, path, errno);
    if (!S_ISREG(status.st_mode)) FailNotRegular(path, status.st_mode);

    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd.get(), "rb"));
    if (!file) Fail(Kind::CannotOpen, path, errno);
    fd.release();
    EventProgram scratch = program;
    std::string problem = ReadConfiguration(file.get(), scratch, path);
    program = std::move(scratch);
    return problem;
}

}  // namespace klikomat
