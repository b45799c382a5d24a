/*
 * Writes a program's settings beyond its record as a text block and reads such a block back.
 * Writing leaves out defaults, so a program without extras yields no block at all. Reading goes
 * line by line: TakeLine waits for the marker, splits each later line at its first '=' and hands
 * it to TakeSetting, which passes event keys to TakeEventSetting and, for fields that are not
 * counts, on to TakeEventChoice. A false result travels back up to TakeLine, which counts the line
 * for Problem; settings applied earlier stay as they are.
 */
#include "model/extension_block.h"

#include "model/extended_actions.h"
#include "model/seconds_text.h"

namespace klikomat {

namespace {

constexpr std::string_view kEventPrefix = "event.";
// Longest line text quoted in a report.
constexpr std::size_t kQuotedLength = 60;

std::string_view Trimmed(std::string_view text) {
    // The range from tab to CR also covers the CR left at the end of a CRLF line, so the marker
    // and the values match whichever line end the file has.
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

void AppendSetting(std::string& block, const std::string& key, const std::string& value, std::string_view lineEnd) {
    block += key;
    block += '=';
    block += value;
    block += lineEnd;
}

}  // namespace

std::string FormatExtensionBlock(const EventProgram& program, std::string_view lineEnd) {
    const ProgramExtensions& extensions = program.extensions;
    if (extensions.IsDefault()) return {};
    std::string block = kExtensionMarker;
    block += lineEnd;
    if (extensions.rounds != 0) AppendSetting(block, "rounds", std::to_string(extensions.rounds), lineEnd);
    if (extensions.durationMs != 0) AppendSetting(block, "duration", FormatSeconds(extensions.durationMs), lineEnd);
    const EventExtras defaults;
    // Events count from 1; slot 0 of the array is never written.
    for (int n = 1; n <= kMaxEvents; ++n) {
        const EventExtras& extras = extensions.events[n];
        const std::string prefix = "event." + std::to_string(n) + '.';
        // Comparing with a default EventExtras keeps this in step with the defaults in the header:
        // a changed default there changes what is left out here.
        if (extras.waitMs != defaults.waitMs) AppendSetting(block, prefix + "wait_ms", std::to_string(extras.waitMs), lineEnd);
        if (extras.holdMs != defaults.holdMs) AppendSetting(block, prefix + "hold_ms", std::to_string(extras.holdMs), lineEnd);
        if (extras.jitterPixels != defaults.jitterPixels) {
            AppendSetting(block, prefix + "jitter_px", std::to_string(extras.jitterPixels), lineEnd);
        }
        if (extras.waitJitterMs != defaults.waitJitterMs) {
            AppendSetting(block, prefix + "wait_jitter_ms", std::to_string(extras.waitJitterMs), lineEnd);
        }
        if (extras.action != defaults.action) {
            AppendSetting(block, prefix + "action", std::string(ExtendedActionName(extras.action)), lineEnd);
        }
        if (extras.notches != defaults.notches) AppendSetting(block, prefix + "notches", std::to_string(extras.notches), lineEnd);
        if (extras.toX != defaults.toX) AppendSetting(block, prefix + "to_x", std::to_string(extras.toX), lineEnd);
        if (extras.toY != defaults.toY) AppendSetting(block, prefix + "to_y", std::to_string(extras.toY), lineEnd);
        // The default is false, so a differing value can only be true and "1" is enough; the
        // reader takes "0" as well.
        if (extras.atPointer != defaults.atPointer) AppendSetting(block, prefix + "at_pointer", "1", lineEnd);
    }
    // Kept lines come last and in the order read, so a file from a newer version keeps them
    // through a load and a save.
    for (const std::string& line : extensions.unknownLines) {
        block += line;
        block += lineEnd;
    }
    return block;
}

void ExtensionBlockReader::TakeLine(std::string_view line, long lineNumber) {
    const std::string_view text = Trimmed(line);
    if (!m_inBlock) {
        // The marker line itself only switches the reader on. A second marker further down has no
        // '=' and is counted as unreadable.
        m_inBlock = text == kExtensionMarker;
        return;
    }
    if (text.empty()) return;
    const std::size_t equals = text.find('=');
    // The length test uses the untrimmed line: one cut after 4097 bytes still measures over 4096
    // and is refused, rather than having its shortened value taken for the whole. An '=' at the
    // start means an empty key and is refused too. Later '=' signs belong to the value.
    if (line.size() <= kLongestExtensionLine && equals != std::string_view::npos && equals > 0 && TakeSetting(text.substr(0, equals), text.substr(equals + 1))) {
        return;
    }
    // Only the first unreadable line is remembered with its number and text; the rest just raise
    // the count.
    if (m_badLines++ == 0) {
        m_firstBadLine = lineNumber;
        m_firstBadText = std::string(text.substr(0, kQuotedLength));
        if (text.size() > kQuotedLength) m_firstBadText += "...";
    }
}

// False when the key is one of ours and its value cannot be read; a key this
// version does not know is kept as it came.
bool ExtensionBlockReader::TakeSetting(std::string_view key, std::string_view value) {
    ProgramExtensions& extensions = m_program.extensions;
    if (key == "rounds") {
        // ParseCount has already held the value to kMaxRounds, so the cast to 32 bits loses
        // nothing. A value of 0 is accepted and means no limit, as the default does.
        const std::optional<std::int64_t> rounds = ParseCount(value, kMaxRounds);
        if (!rounds) return false;
        extensions.rounds = static_cast<std::int32_t>(*rounds);
        return true;
    }
    if (key == "duration") {
        const std::optional<std::int64_t> duration = ParseSeconds(value, kMaxDurationMs);
        if (!duration) return false;
        extensions.durationMs = *duration;
        return true;
    }
    bool known = false;
    if (key.substr(0, kEventPrefix.size()) == kEventPrefix) {
        const std::string_view rest = key.substr(kEventPrefix.size());
        const std::size_t dot = rest.find('.');
        if (dot != std::string_view::npos) {
            const std::optional<std::int64_t> n = ParseCount(rest.substr(0, dot), kMaxEvents);
            // A number with a leading zero becomes 0, as does one out of range, so
            // "event.07.hold_ms" is refused instead of passing for event 7. When n holds a value,
            // the text before the dot is not empty, which makes rest[0] valid.
            const bool taken = TakeEventSetting(n && *n >= 1 && rest[0] != '0' ? static_cast<int>(*n) : 0,
                                                rest.substr(dot + 1), value, known);
            // An unknown field leaves known false and falls through to the kept lines, whatever
            // its event number.
            if (known) return taken;
        }
    }
    // The key and value are joined again around the same '=', which restores the trimmed line
    // exactly. Repeated unknown keys are all kept, while a repeated known key overwrites the
    // earlier value.
    extensions.unknownLines.emplace_back(std::string(key) + '=' + std::string(value));
    return true;
}

// n is 0 when the key's event number is not one of 1 to 99.
bool ExtensionBlockReader::TakeEventSetting(int n, std::string_view field, std::string_view value, bool& known) {
    if (field == "action" || field == "to_x" || field == "to_y" || field == "at_pointer") {
        // Set before the number and value are checked, so that a bad value of a known field is
        // reported and not kept as an unknown line.
        known = true;
        return n != 0 && TakeEventChoice(n, field, value);
    }
    // The branches below choose a member and its range, so that one parse and one range check
    // serve all the counts. Where low is not set, 0 is allowed.
    std::int32_t EventExtras::*target = nullptr;
    std::int64_t low = 0;
    std::int64_t high = 0;
    if (field == "wait_ms") {
        target = &EventExtras::waitMs;
        low = 1;
        high = kMaxWaitMs;
    } else if (field == "hold_ms") {
        target = &EventExtras::holdMs;
        high = kMaxHoldMs;
    } else if (field == "jitter_px") {
        target = &EventExtras::jitterPixels;
        high = kMaxJitterPixels;
    } else if (field == "wait_jitter_ms") {
        target = &EventExtras::waitJitterMs;
        high = kMaxWaitJitterMs;
    } else if (field == "notches") {
        target = &EventExtras::notches;
        low = 1;
        high = kMaxNotches;
    } else {
        return false;
    }
    known = true;
    const std::optional<std::int64_t> number = ParseCount(value, high);
    // ParseCount has refused values above high; the lower bound is left to check here. It turns
    // away a wait_ms or notches of 0.
    if (n == 0 || !number || *number < low) return false;
    if (target == &EventExtras::waitMs) {
        // The record's line holds the wait rounded up; the block's is the wait.
        m_program.SetWaitMs(n, static_cast<std::int32_t>(*number));
    } else {
        m_program.extensions.events[n].*target = static_cast<std::int32_t>(*number);
    }
    return true;
}

// The settings of event n that are not counts: its action, a drag's end
// and where it acts.
bool ExtensionBlockReader::TakeEventChoice(int n, std::string_view field, std::string_view value) {
    // The caller has ruled out n = 0, so this is a real event's slot.
    EventExtras& extras = m_program.extensions.events[n];
    if (field == "action") {
        // FromRecord has no name in the table, so a block cannot ask for it, and an empty value is
        // refused as well.
        const std::optional<ExtendedAction> action = ExtendedActionNamed(value);
        if (!action) return false;
        extras.action = *action;
        // The record holds a move for it; one that says otherwise was edited
        // by hand, and the block's action is the one played.
        m_program.eventAction[n] = static_cast<std::int16_t>(MouseAction::MoveOnly);
        return true;
    }
    if (field == "at_pointer") {
        if (value != "0" && value != "1") return false;
        extras.atPointer = value == "1";
        return true;
    }
    const std::optional<std::int16_t> position = ParseCoordinate(value);
    if (!position) return false;
    (field == "to_x" ? extras.toX : extras.toY) = *position;
    return true;
}

std::string ExtensionBlockReader::Problem() const {
    if (m_badLines == 0) return {};
    // With three unreadable lines the first is quoted and the text ends in "and 2 more".
    std::string problem = "line " + std::to_string(m_firstBadLine) + " (\"" + m_firstBadText + "\")";
    if (m_badLines > 1) problem += " and " + std::to_string(m_badLines - 1) + " more";
    return problem;
}

}  // namespace klikomat
