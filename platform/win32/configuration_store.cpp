#include "platform/system/configuration_store.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "model/configuration_file.h"
#include "platform/win32/safe_save.h"
#include "platform/win32/wide_text.h"

namespace klikomat {

namespace {

using Kind = ConfigurationFileError::Kind;

// The system's error as the error number the messages tell apart.
int ErrorNumberOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

// Worded by the system, as Windows programs word their errors; the error
// number tells the messages' own cases (a full disk) apart.
[[noreturn]] void Fail(Kind kind, const std::string& path, DWORD error) {
    throw ConfigurationFileError(kind, path, ErrorNumberOf(error), SystemMessage(error, path));
}

[[noreturn]] void FailNotRegular(const std::string& path) {
    throw ConfigurationFileError(Kind::CannotOpen, path, std::string("not a regular file"));
}

[[noreturn]] void FailDirectory(const std::string& path) {
    throw ConfigurationFileError(Kind::CannotOpen, path, EISDIR, "it is a folder, not a file");
}

// Names reach Klikomat in UTF-8, from the wide command line and the
// toolkit's dialogs; the file API is called with wide names.
std::wstring WideName(const std::string& path) {
    return WideText(path);
}

// Whether a name is one of the devices every folder has (CON, NUL, COM1 and
// the like, also with an extension) or a name in the device namespace.
bool IsDeviceName(const std::wstring& name) {
    if (name.rfind(L"\\\\.\\", 0) == 0) return true;
    const std::size_t folder = name.find_last_of(L"\\/:");
    std::wstring base = name.substr(folder == std::wstring::npos ? 0 : folder + 1);
    base = base.substr(0, base.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) c = static_cast<wchar_t>(towupper(c));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (base == device) return true;
    }
    return base.size() == 4 && (base.rfind(L"COM", 0) == 0 || base.rfind(L"LPT", 0) == 0) && base[3] >= L'1' &&
           base[3] <= L'9';
}

// A file handle, closed when it goes.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() {
        if (*this) CloseHandle(m_handle);
    }
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }

    HANDLE get() const { return m_handle; }
    HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }

private:
    HANDLE m_handle;
};

void WriteAll(HANDLE file, const std::string& text, const std::string& path) {
    for (std::size_t done = 0; done < text.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(text.size() - done);
        if (!WriteFile(file, text.data() + done, chunk, &written, nullptr)) Fail(Kind::WriteFailed, path, GetLastError());
        if (written == 0) Fail(Kind::WriteFailed, path, ERROR_WRITE_FAULT);
        done += written;
    }
}

// Written data can still fail to reach the disk: only the flush and the close
// say so.
void FlushAndClose(Handle file, const std::string& path) {
    if (!FlushFileBuffers(file.get())) Fail(Kind::WriteFailed, path, GetLastError());
    if (!CloseHandle(file.release())) Fail(Kind::WriteFailed, path, GetLastError());
}

// The folder part of a name, with its separator; empty for a bare name.
std::wstring FolderOf(const std::wstring& name) {
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) return name.substr(0, slash + 1);
    if (name.size() >= 2 && name[1] == L':') return name.substr(0, 2);
    return {};
}

// The name of the file a handle is open on, links followed; empty when the
// system cannot tell.
std::wstring FinalName(HANDLE file) {
    const DWORD length = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    std::wstring name(length, L'\0');
    const DWORD written = GetFinalPathNameByHandleW(file, name.data(), length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (written == 0 || written >= length) return {};
    name.resize(written);
    return name;
}

// A new, empty file in folder under a short name of its own, opened by us alone.
Handle CreateTemporary(const std::wstring& folder, std::wstring& name) {
    static std::mt19937 generator{std::random_device{}()};
    constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = folder + L".klikomat-";
        for (int i = 0; i < 8; ++i) name += kLetters[generator() % (sizeof kLetters / sizeof kLetters[0] - 1)];
        Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return Handle();
}

// Writes text to a new file beside target and puts it in target's place in one
// step, so that a failure leaves the previous file whole. ReplaceFileW keeps
// the old file's attributes, security and creation time; where it is refused,
// MoveFileExW replaces the file as a rename does. False, with nothing left
// behind, when the new file cannot be made or moved into place: the caller
// then writes in place. A failure to write or flush the new file is a save
// that failed.
bool ReplaceBeside(const std::string& text, const std::wstring& target, bool exists, const std::string& path) {
    std::wstring temporary;
    Handle file = CreateTemporary(FolderOf(target), temporary);
    if (!file) {
        const DWORD error = GetLastError();
        // On a full disk the write in place could lose the old program too.
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) Fail(Kind::WriteFailed, path, error);
        return false;
    }
    try {
        WriteAll(file.get(), text, path);
        FlushAndClose(std::move(file), path);
    } catch (...) {
        file = Handle();
        DeleteFileW(temporary.c_str());
        throw;
    }
    if (exists && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                               nullptr)) {
        return true;
    }
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

// Rewrites an open file from its start and cuts off the rest.
void WriteInPlace(Handle file, const std::string& text, const std::string& path) {
    WriteAll(file.get(), text, path);
    if (!SetEndOfFile(file.get())) Fail(Kind::WriteFailed, path, GetLastError());
    FlushAndClose(std::move(file), path);
}

}  // namespace

void SaveConfigurationFile(const EventProgram& program, const std::string& path) {
    SaveFileSafely(FormatConfiguration(program), path);
}

void SaveFileSafely(const std::string& text, const std::string& path) {
    const std::wstring name = WideName(path);

    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) Fail(Kind::CannotOpen, path, error);
        if (ReplaceBeside(text, name, false, path)) return;
        Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) Fail(Kind::CannotOpen, path, GetLastError());
        if (GetFileType(file.get()) != FILE_TYPE_DISK) FailNotRegular(path);
        WriteInPlace(std::move(file), text, path);
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) FailDirectory(path);
    // A read-only file is left alone, even by those who could clear the flag.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) Fail(Kind::CannotOpen, path, ERROR_ACCESS_DENIED);

    // Opened for writing first, as a plain write would be: a file that cannot
    // be written refuses here, whichever way the program is then written.
    Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) Fail(Kind::CannotOpen, path, GetLastError());
    switch (GetFileType(file.get())) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_CHAR: {
        // A device such as NUL: nothing to replace, nothing to flush.
        WriteAll(file.get(), text, path);
        CloseHandle(file.release());
        return;
    }
    default:
        FailNotRegular(path);
    }
    // A link is followed to the file it names, which is replaced; the link stays.
    std::wstring target = FinalName(file.get());
    if (target.empty()) target = name;
    // Every other name of the file must see the new program too.
    BY_HANDLE_FILE_INFORMATION information{};
    const bool oneName = GetFileInformationByHandle(file.get(), &information) && information.nNumberOfLinks == 1;
    if (oneName) {
        // Replacing needs the file closed: it is open without sharing.
        file = Handle();
        if (ReplaceBeside(text, target, true, path)) return;
        file = Handle(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
        if (!file) Fail(Kind::CannotOpen, path, GetLastError());
    }
    WriteInPlace(std::move(file), text, path);
}

std::string LoadConfigurationFile(const std::string& path, EventProgram& program) {
    const std::wstring name = WideName(path);
    // Looked at before it is opened, as opening a device can act on it.
    if (IsDeviceName(name)) FailNotRegular(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) FailDirectory(path);
        if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) FailNotRegular(path);
    }
    Handle handle(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) Fail(Kind::CannotOpen, path, GetLastError());
    // And again once open: a device (NUL, CON, COM1) or a pipe has a name of
    // its own that the attributes do not tell.
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) FailNotRegular(path);

    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) Fail(Kind::CannotOpen, path, ERROR_TOO_MANY_OPEN_FILES);
    handle.release();
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file(_fdopen(descriptor, "rb"));
    if (!file) {
        _close(descriptor);
        Fail(Kind::CannotOpen, path, ERROR_TOO_MANY_OPEN_FILES);
    }
    EventProgram scratch = program;
    std::string problem = ReadConfiguration(file.get(), scratch, path);
    program = std::move(scratch);
    return problem;
}

}  // namespace klikomat
