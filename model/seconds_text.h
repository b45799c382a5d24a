#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace klikomat {

// Milliseconds as seconds with up to three decimals and no trailing zeros:
// 250 -> "0.25", 90500 -> "90.5", 2000 -> "2". Negative values keep their sign.
std::string FormatSeconds(std::int64_t milliseconds);

// Strict seconds, as a file or the command line give them: digits, then
// optionally a point and one to three digits ("90", "0.25", "1.5"); nothing
// else, no sign, no space. Values above maxMilliseconds are refused too.
std::optional<std::int64_t> ParseSeconds(std::string_view text, std::int64_t maxMilliseconds);

// Strict whole number from 0 to maxValue, as a file or the command line give it.
std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t maxValue);

// A strict screen coordinate, -32768 to 32767: an optional "-", then digits.
std::optional<std::int16_t> ParseCoordinate(std::string_view text);

// What the wait box holds, read as the box always read it (ParseDecimal) and,
// after a point, up to three decimals more; digits past the third are dropped.
struct WaitBoxValue {
    // The whole seconds the box shows, ParseDecimal's reading of its text.
    std::int32_t seconds = 0;
    // The wait in milliseconds when the box holds a positive wait with
    // decimals that are not all zero; 0 otherwise.
    std::int32_t milliseconds = 0;
};
WaitBoxValue ReadWaitBox(std::string_view text);

}  // namespace klikomat
