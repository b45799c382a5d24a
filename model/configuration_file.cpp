#include "model/configuration_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "model/decimal_text.h"

namespace klikomat {

namespace {

namespace fs = std::filesystem;

constexpr char kLineEnd[] = "\r\r\n";
constexpr int kEndOfFileMarker = 0x1A;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Bytes of a stream as the text-mode reader sees them: the input ends at the
// end of the file or at the first 0x1A byte.
class TextModeSource {
public:
    TextModeSource(std::FILE* file, const std::string& path) : m_file(file), m_path(path) {}

    // The next byte, or -1 at the end of the input.
    int Next() {
        if (m_ended) return -1;
        if (m_position == m_length) Refill();
        if (m_position == m_length) return -1;
        const int byte = static_cast<unsigned char>(m_buffer[m_position++]);
        if (byte == kEndOfFileMarker) {
            m_ended = true;
            return -1;
        }
        return byte;
    }

    // Converts the next line as atoi does. CR LF pairs turning into LF would not
    // change the value (CR is white space before the digits and ends them after),
    // so lines simply end at LF. Past the end every line is empty and reads 0.
    std::int32_t NextLineValue() {
        DecimalParser parser;
        for (int byte = Next(); byte != -1 && byte != '\n'; byte = Next()) {
            parser.Feed(static_cast<char>(byte));
        }
        return parser.Value();
    }

private:
    void Refill() {
        m_position = 0;
        m_length = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
        if (m_length == 0) {
            if (std::ferror(m_file)) {
                throw ConfigurationFileError(ConfigurationFileError::Kind::ReadFailed, m_path, errno);
            }
            m_ended = true;
        }
    }

    std::FILE* m_file;
    const std::string& m_path;
    char m_buffer[4096];
    std::size_t m_position = 0;
    std::size_t m_length = 0;
    bool m_ended = false;
};

void AppendValue(std::string& text, std::int32_t value) {
    text += FormatDecimal(value);
    text += kLineEnd;
}

[[noreturn]] void Fail(ConfigurationFileError::Kind kind, const std::string& path, int errorNumber) {
    throw ConfigurationFileError(kind, path, errorNumber);
}

// Opens a new file for writing, failing with EEXIST when the name is taken.
// C libraries without the exclusive mode refuse it (EINVAL) or ignore it: a
// name that exists is then refused before the file is created.
std::FILE* CreateNewFile(const fs::path& path) {
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(path, ignored))) {
        errno = EEXIST;
        return nullptr;
    }
    errno = 0;
    if (std::FILE* file = std::fopen(path.string().c_str(), "wbx")) return file;
    if (errno != EINVAL) return nullptr;
    errno = 0;
    return std::fopen(path.string().c_str(), "wb");
}

// A new file beside target, created exclusively so nothing else is overwritten.
FilePtr CreateTemporaryBeside(const fs::path& target, fs::path& temporary) {
    std::random_device seed;
    std::mt19937 generator(seed());
    int errorNumber = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target;
        temporary += ".tmp" + std::to_string(generator() % 1000000u);
        if (std::FILE* file = CreateNewFile(temporary)) return FilePtr(file);
        errorNumber = errno;
        if (errorNumber != EEXIST) break;
    }
    Fail(ConfigurationFileError::Kind::CannotOpen, target.string(), errorNumber);
}

void CloseOrFail(FilePtr file, const std::string& path) {
    if (std::fclose(file.release()) != 0) {
        Fail(ConfigurationFileError::Kind::WriteFailed, path, errno);
    }
}

void WriteInPlace(const EventProgram& program, const std::string& path) {
    errno = 0;
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) Fail(ConfigurationFileError::Kind::CannotOpen, path, errno);
    WriteConfiguration(program, file.get(), path);
    CloseOrFail(std::move(file), path);
}

}  // namespace

ConfigurationFileError::ConfigurationFileError(Kind kind, std::string path, int errorNumber)
    : std::runtime_error(path + ": " + std::strerror(errorNumber != 0 ? errorNumber : EIO)),
      m_kind(kind),
      m_path(std::move(path)),
      m_reason(std::strerror(errorNumber != 0 ? errorNumber : EIO)) {}

std::string FormatConfiguration(const EventProgram& program) {
    std::string text;
    text.reserve(kConfigurationLines * 9);
    for (int n = 1; n <= kMaxEvents; ++n) {
        AppendValue(text, program.eventX[n]);
        AppendValue(text, program.eventY[n]);
        AppendValue(text, program.eventEnabled[n]);
        AppendValue(text, program.eventWait[n]);
        AppendValue(text, program.eventAction[n]);
    }
    AppendValue(text, program.alwaysOnTop);
    return text;
}

void WriteConfiguration(const EventProgram& program, std::FILE* file, const std::string& path) {
    const std::string text = FormatConfiguration(program);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        Fail(ConfigurationFileError::Kind::WriteFailed, path, errno != 0 ? errno : EIO);
    }
}

void ReadConfiguration(std::FILE* file, EventProgram& program, const std::string& path) {
    TextModeSource source(file, path);
    for (int n = 1; n <= kMaxEvents; ++n) {
        program.eventX[n] = Low16(source.NextLineValue());
        program.eventY[n] = Low16(source.NextLineValue());
        program.eventEnabled[n] = Low16(source.NextLineValue());
        program.eventWait[n] = source.NextLineValue();
        program.eventAction[n] = Low16(source.NextLineValue());
    }
    program.alwaysOnTop = Low16(source.NextLineValue());
}

void SaveConfigurationFile(const EventProgram& program, const std::string& path) {
    std::error_code ignored;
    fs::path target(path);
    // Save through a symbolic link to the file it names, keeping the link.
    if (fs::is_symlink(fs::symlink_status(target, ignored))) {
        const fs::path resolved = fs::weakly_canonical(target, ignored);
        if (!resolved.empty()) target = resolved;
    }
    const fs::file_status status = fs::status(target, ignored);
    if (fs::is_directory(status)) Fail(ConfigurationFileError::Kind::CannotOpen, path, EISDIR);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        WriteInPlace(program, path);
        return;
    }

    fs::path temporary;
    FilePtr file = CreateTemporaryBeside(target, temporary);
    try {
        WriteConfiguration(program, file.get(), path);
        CloseOrFail(std::move(file), path);
        if (fs::exists(status)) fs::permissions(temporary, status.permissions(), ignored);
        // Replaces the target in one step, also where the C library's rename
        // refuses an existing target (Windows).
        std::error_code renameError;
        fs::rename(temporary, target, renameError);
        if (renameError) {
            Fail(ConfigurationFileError::Kind::WriteFailed, path, renameError.default_error_condition().value());
        }
    } catch (...) {
        file.reset();
        fs::remove(temporary, ignored);
        throw;
    }
}

void LoadConfigurationFile(const std::string& path, EventProgram& program) {
    errno = 0;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) Fail(ConfigurationFileError::Kind::CannotOpen, path, errno);
    EventProgram scratch = program;
    ReadConfiguration(file.get(), scratch, path);
    program = scratch;
}

}  // namespace klikomat
