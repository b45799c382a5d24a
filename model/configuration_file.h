#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "model/event_program.h"

namespace klikomat {

// 99 records of five lines (X, Y, enabled, wait, action), then the option line.
constexpr int kConfigurationLines = kMaxEvents * 5 + 1;

// The most bytes the reader goes through to find its 496 lines. A saved program
// is 1984 bytes; the limit keeps a file that is one endless line from holding
// the reader for as long as it is long.
constexpr std::size_t kReadLimitMegabytes = 4;
constexpr std::size_t kReadLimitBytes = kReadLimitMegabytes << 20;


// A failure of the configuration file layer, told to the user as message(); the
// layer itself never prints.
class ConfigurationFileError : public std::runtime_error {
public:
    enum class Kind {
        CannotOpen,   // the file could not be opened or created, or is not one to read or write
        TooLong,      // more than kReadLimitBytes before the last line
        ReadFailed,   // an input error while reading
        WriteFailed,  // an output error while writing, syncing or replacing
    };

    // The cause is the system's error number, or a reason in words.
    ConfigurationFileError(Kind kind, std::string path, int errorNumber);
    ConfigurationFileError(Kind kind, std::string path, std::string reason);
    // Both: an error number worded by the system itself (Windows).
    ConfigurationFileError(Kind kind, std::string path, int errorNumber, std::string reason);

    Kind kind() const { return m_kind; }
    const std::string& path() const { return m_path; }
    // The cause, e.g. "Permission denied" or "not a regular file".
    const std::string& reason() const { return m_reason; }
    // The system's error number; 0 when the cause is not one.
    int errorNumber() const { return m_errorNumber; }
    // The sentence a user is shown, naming the file.
    std::string message() const;

private:
    Kind m_kind;
    std::string m_path;
    std::string m_reason;
    int m_errorNumber;
};

// The exact bytes of a saved program: each value in decimal followed by CR CR
// LF, then the extension block when the program has settings beyond them.
std::string FormatConfiguration(const EventProgram& program);

// Writes the saved form to an open stream. Throws ConfigurationFileError
// (WriteFailed, naming path) when a write or the flush fails.
void WriteConfiguration(const EventProgram& program, std::FILE* file, const std::string& path);

// Reads exactly 496 values from an open stream into program, unvalidated. Lines
// end at LF; a 0x1A byte ends the input; past the end every value reads as 0.
// Then the settings of an extension block after them, if there is one (all
// at their defaults otherwise). Throws ConfigurationFileError, ReadFailed on
// an input error or TooLong past kReadLimitBytes before the last value line,
// in which case program may hold a mix of old and new values: callers read
// into a scratch copy. Returns the sentence that names the block's first
// unreadable line, or an empty string.
std::string ReadConfiguration(std::FILE* file, EventProgram& program, const std::string& path);

}  // namespace klikomat
