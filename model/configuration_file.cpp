#include "model/configuration_file.h"

#include <cerrno>
#include <cstring>

#include "model/decimal_text.h"
#include "model/extension_block.h"

namespace klikomat {

namespace {

constexpr char kLineEnd[] = "\r\r\n";
constexpr int kEndOfFileMarker = 0x1A;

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

    // Past the last value line a file may go on with text of any length;
    // whatever lies beyond the read limit there is left unread, not refused.
    void StopQuietlyAtTheLimit() { m_quietLimit = true; }

    // The next line's text without its LF, at most maxLength bytes of it;
    // false at the end of the input.
    bool NextLine(std::string& line, std::size_t maxLength) {
        line.clear();
        int byte = Next();
        if (byte == -1) return false;
        for (; byte != -1 && byte != '\n'; byte = Next()) {
            if (line.size() <= maxLength) line += static_cast<char>(byte);
        }
        return true;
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
        // A file of exactly the limit still loads: only a byte past it fails.
        m_total += m_length;
        if (m_total > kReadLimitBytes) {
            if (m_quietLimit) {
                m_ended = true;
                m_length = m_position = 0;
                return;
            }
            throw ConfigurationFileError(
                ConfigurationFileError::Kind::TooLong, m_path,
                "too long for a program file (more than " + std::to_string(kReadLimitMegabytes) + " MB)");
        }
    }

    std::FILE* m_file;
    const std::string& m_path;
    char m_buffer[4096];
    std::size_t m_position = 0;
    std::size_t m_length = 0;
    std::size_t m_total = 0;
    bool m_ended = false;
    bool m_quietLimit = false;
};

void AppendValue(std::string& text, std::int32_t value) {
    text += FormatDecimal(value);
    text += kLineEnd;
}

std::string SystemReason(int errorNumber) { return std::strerror(errorNumber != 0 ? errorNumber : EIO); }

}  // namespace

ConfigurationFileError::ConfigurationFileError(Kind kind, std::string path, int errorNumber)
    : ConfigurationFileError(kind, std::move(path), SystemReason(errorNumber)) {
    m_errorNumber = errorNumber != 0 ? errorNumber : EIO;
}

ConfigurationFileError::ConfigurationFileError(Kind kind, std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason),
      m_kind(kind),
      m_path(std::move(path)),
      m_reason(std::move(reason)),
      m_errorNumber(0) {}

ConfigurationFileError::ConfigurationFileError(Kind kind, std::string path, int errorNumber, std::string reason)
    : ConfigurationFileError(kind, std::move(path), std::move(reason)) {
    m_errorNumber = errorNumber != 0 ? errorNumber : EIO;
}

std::string ConfigurationFileError::message() const {
    switch (m_kind) {
    case Kind::CannotOpen:
        return "Cannot open " + m_path + ": " + m_reason + ".";
    case Kind::TooLong:
        return "Cannot read " + m_path + ": " + m_reason + ".";
    case Kind::ReadFailed:
        return "An unknown error occurred while accessing " + m_path + ".";
    case Kind::WriteFailed:
        if (m_errorNumber == ENOSPC) return "Disk full while accessing " + m_path + ".";
        return "Cannot save " + m_path + ": " + m_reason + ".";
    }
    return what();
}

std::string FormatConfiguration(const EventProgram& program) {
    std::string text;
    text.reserve(kConfigurationLines * 9);
    for (int n = 1; n <= kMaxEvents; ++n) {
        AppendValue(text, program.eventX[n]);
        AppendValue(text, program.eventY[n]);
        AppendValue(text, program.eventEnabled[n]);
        // A millisecond wait is written rounded up for readers of these lines
        // alone; the block after them holds the wait itself.
        const std::int32_t waitMs = program.extensions.events[n].waitMs;
        AppendValue(text, waitMs != 0 ? RoundedUpSeconds(waitMs) : program.eventWait[n]);
        // An extended action is a move for readers of these lines alone.
        const bool extended = program.extensions.events[n].action != ExtendedAction::FromRecord;
        AppendValue(text, extended ? static_cast<std::int16_t>(MouseAction::MoveOnly) : program.eventAction[n]);
    }
    AppendValue(text, program.alwaysOnTop);
    text += FormatExtensionBlock(program, kLineEnd);
    return text;
}

void WriteConfiguration(const EventProgram& program, std::FILE* file, const std::string& path) {
    const std::string text = FormatConfiguration(program);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        throw ConfigurationFileError(ConfigurationFileError::Kind::WriteFailed, path, errno);
    }
}

std::string ReadConfiguration(std::FILE* file, EventProgram& program, const std::string& path) {
    TextModeSource source(file, path);
    for (int n = 1; n <= kMaxEvents; ++n) {
        program.eventX[n] = Low16(source.NextLineValue());
        program.eventY[n] = Low16(source.NextLineValue());
        program.eventEnabled[n] = Low16(source.NextLineValue());
        program.eventWait[n] = source.NextLineValue();
        program.eventAction[n] = Low16(source.NextLineValue());
    }
    program.alwaysOnTop = Low16(source.NextLineValue());

    program.extensions = ProgramExtensions{};
    source.StopQuietlyAtTheLimit();
    ExtensionBlockReader block(program);
    std::string line;
    for (long number = kConfigurationLines + 1; source.NextLine(line, kLongestExtensionLine); ++number) {
        block.TakeLine(line, number);
    }
    const std::string problem = block.Problem();
    if (problem.empty()) return {};
    return path + ": " + problem + " could not be read; the setting keeps its default.";
}

}  // namespace klikomat
