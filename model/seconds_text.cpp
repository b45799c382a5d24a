/*
 * Converts between milliseconds and the decimal seconds that people and files use. ParseSeconds
 * and ParseCoordinate build on ParseCount and refuse any text that does not fit whole, while
 * ReadWaitBox is lenient and takes what it can from the start of the text.
 */
#include "model/seconds_text.h"

#include "model/decimal_text.h"

namespace klikomat {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string FormatSeconds(std::int64_t milliseconds) {
    const bool negative = milliseconds < 0;
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, which has no
    // positive signed counterpart.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(milliseconds) : static_cast<std::uint64_t>(milliseconds);
    std::string text;
    if (negative) text += '-';
    text += std::to_string(magnitude / 1000);
    std::uint64_t fraction = magnitude % 1000;
    if (fraction == 0) return text;
    std::string decimals = std::to_string(fraction);
    // The padding keeps the place value: 2050 leaves 50, which becomes "050" and then "05", giving
    // "2.05".
    decimals.insert(0, 3 - decimals.size(), '0');
    while (decimals.back() == '0') decimals.pop_back();
    return text + '.' + decimals;
}

std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t maxValue) {
    // Eighteen digits always fit in 64 bits, so the loop cannot overflow before the comparison
    // with maxValue. Leading zeros count towards the eighteen.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > maxValue) return std::nullopt;
    return value;
}

std::optional<std::int16_t> ParseCoordinate(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    // The negative side reaches one further, to 32768, so both ends of the 16-bit range can be
    // read.
    const std::optional<std::int64_t> magnitude = ParseCount(negative ? text.substr(1) : text, negative ? 32768 : 32767);
    if (!magnitude) return std::nullopt;
    return static_cast<std::int16_t>(negative ? -*magnitude : *magnitude);
}

std::optional<std::int64_t> ParseSeconds(std::string_view text, std::int64_t maxMilliseconds) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::optional<std::int64_t> seconds = ParseCount(whole, maxMilliseconds / 1000);
    if (!seconds) return std::nullopt;
    std::int64_t milliseconds = *seconds * 1000;
    if (point != std::string_view::npos) {
        const std::string_view decimals = text.substr(point + 1);
        if (decimals.empty() || decimals.size() > 3) return std::nullopt;
        // The first decimal is worth 100 ms, the next 10, then 1: "0.25" gives 200 + 50 = 250.
        std::int64_t scale = 100;
        for (char c : decimals) {
            if (!IsDigit(c)) return std::nullopt;
            milliseconds += (c - '0') * scale;
            scale /= 10;
        }
    }
    // The whole seconds passed their own limit, but decimals can still go beyond it: with a limit
    // of 2000, "2.001" gives 2001.
    if (milliseconds > maxMilliseconds) return std::nullopt;
    return milliseconds;
}

WaitBoxValue ReadWaitBox(std::string_view text) {
    WaitBoxValue value;
    value.seconds = ParseDecimal(text);
    // The decimals follow the digits ParseDecimal took, or stand alone (".5").
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // A minus sign ends the reading here, so "-0.5" never yields a positive wait from its
        // decimals.
        if (text[i] == '-') return value;
        ++i;
    }
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == text.size() || text[i] != '.' || value.seconds < 0) return value;
    std::int32_t fraction = 0;
    std::int32_t scale = 100;
    // The scale reaches 0 after three digits, which ends the loop: "1.2345" gives 234, and 1234 in
    // all.
    for (++i; i < text.size() && IsDigit(text[i]) && scale > 0; ++i, scale /= 10) fraction += (text[i] - '0') * scale;
    if (fraction == 0) return value;
    // Widened first, because large whole seconds times 1000 would overflow 32 bits.
    const std::int64_t milliseconds = static_cast<std::int64_t>(value.seconds) * 1000 + fraction;
    // Above the cap the box is cut back to whole seconds anyway.
    if (milliseconds < 86400LL * 1000) value.milliseconds = static_cast<std::int32_t>(milliseconds);
    return value;
}

}  // namespace klikomat
