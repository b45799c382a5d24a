#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/keys/stop_key.h"
#include "playback/mouse_input.h"

namespace klikomat {

// Run limits and the variation's seed given for a dry run or --play: each one
// given stands for the file's own.
struct RunOverrides {
    std::optional<std::int32_t> rounds;      // --rounds N, 0: until stopped
    std::optional<std::int64_t> durationMs;  // --for SECONDS, 0: no limit
    std::optional<std::uint64_t> seed;       // --seed N
};

struct CommandLine {
    enum class Mode { Window, Dump, DryRun, Play, Help, Version, BackendInfo, Stop, Toggle, Pause, Resume };

    Mode mode = Mode::Window;
    std::string file;                 // the program file; empty for a bare window
    std::optional<long> ticks;        // --ticks N
    ScreenSize screen{1024, 768};     // --screen WIDTHxHEIGHT (dry run)
    bool screenGiven = false;
    std::string backend;              // --backend NAME (ParseBackendName); empty: chosen from the session
    std::string stopKey = kDefaultStopKeyName;  // --stop-key KEYSYM (window and --play)
    bool stopKeyGiven = false;
    std::string toggleKey;            // --toggle-key KEY (--play); empty: none
    std::string holdKey;              // --hold-key KEY (--play); empty: none
    RunOverrides overrides;
};

// Thrown for an unknown option, a missing or malformed argument; what() is
// the one-line reason.
struct UsageError {
    std::string reason;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The process's arguments parsed as the entry of a module or of the window's
// program gets them, after the front end has already refused a bad command
// line: nothing, after saying why on err, should one be refused all the same.
std::optional<CommandLine> ParseEntryArguments(int argc, char** argv, std::ostream& err);

// The text printed by --help.
std::string UsageText(const std::string& programName);

}  // namespace klikomat
