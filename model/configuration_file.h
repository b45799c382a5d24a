#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

#include "model/event_program.h"

namespace klikomat {

// 99 records of five lines (X, Y, enabled, wait, action), then the option line.
constexpr int kConfigurationLines = kMaxEvents * 5 + 1;

// A failure of the configuration file layer. The window turns the kind into its
// message; the layer itself never prints.
class ConfigurationFileError : public std::runtime_error {
public:
    enum class Kind {
        CannotOpen,   // the file could not be opened or created
        ReadFailed,   // an input error while reading
        WriteFailed,  // an output error while writing, flushing or replacing
    };

    ConfigurationFileError(Kind kind, std::string path, int errorNumber);

    Kind kind() const { return m_kind; }
    const std::string& path() const { return m_path; }
    // The system's description of the cause, e.g. "Permission denied".
    const std::string& reason() const { return m_reason; }

private:
    Kind m_kind;
    std::string m_path;
    std::string m_reason;
};

// The exact bytes of a saved program: each value in decimal followed by CR CR LF.
std::string FormatConfiguration(const EventProgram& program);

// Writes the saved form to an open stream. Throws ConfigurationFileError
// (WriteFailed, naming path) when a write or the flush fails.
void WriteConfiguration(const EventProgram& program, std::FILE* file, const std::string& path);

// Reads exactly 496 values from an open stream into program, unvalidated. Lines
// end at LF; a 0x1A byte ends the input; past the end every value reads as 0.
// Throws ConfigurationFileError (ReadFailed) on an input error, in which case
// program may hold a mix of old and new values: callers read into a scratch copy.
void ReadConfiguration(std::FILE* file, EventProgram& program, const std::string& path);

// Saves without ever destroying the previous file: the bytes go to a temporary
// file beside the target, which replaces the target only once they are all
// written. A target that is not a regular file (a device such as /dev/full) is
// written in place.
void SaveConfigurationFile(const EventProgram& program, const std::string& path);

// Loads all or nothing: program changes only when every read succeeded.
void LoadConfigurationFile(const std::string& path, EventProgram& program);

}  // namespace klikomat
