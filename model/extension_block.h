#pragma once

#include <string>
#include <string_view>

#include "model/event_program.h"

namespace klikomat {

// The line that opens the settings beyond line 496. Readers of the 496 lines
// alone never look past them, so the block costs them nothing.
inline constexpr char kExtensionMarker[] = "[Klikomat extensions 1]";
// The longest line of a block: a longer one is not a setting.
constexpr std::size_t kLongestExtensionLine = 4096;

// The block, marker first, one "key=value" line per setting that differs
// from its default and then the kept unknown lines, each line ending in
// lineEnd; empty when the program has nothing beyond its 496 lines.
std::string FormatExtensionBlock(const EventProgram& program, std::string_view lineEnd);

// Takes the lines after line 496 one by one and applies the block's settings
// to a program read from the same file. Text before the marker is ignored; a
// line that cannot be read leaves its setting at the default and is reported.
class ExtensionBlockReader {
public:
    explicit ExtensionBlockReader(EventProgram& program) : m_program(program) {}

    // One line, without its LF, cut after kLongestExtensionLine + 1 bytes;
    // lineNumber counts from the file's first line.
    void TakeLine(std::string_view line, long lineNumber);

    // The first unreadable line as "line 503 (\"event.4.hold_ms=x\")", with how
    // many more there were; empty when every line was read.
    std::string Problem() const;

private:
    bool TakeSetting(std::string_view key, std::string_view value);
    bool TakeEventSetting(int n, std::string_view field, std::string_view value, bool& known);
    bool TakeEventChoice(int n, std::string_view field, std::string_view value);

    EventProgram& m_program;
    bool m_inBlock = false;
    long m_firstBadLine = 0;
    std::string m_firstBadText;
    long m_badLines = 0;
};

}  // namespace klikomat
