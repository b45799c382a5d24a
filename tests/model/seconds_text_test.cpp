/*
 * Runs tables of texts and values through the conversions between seconds as typed and whole
 * milliseconds, and through the coordinate parser. The two strict parsers give an empty optional
 * for text they do not accept in full, while the wait box reader takes whatever number the text
 * starts with. Each table streams its input into the assertion, so a failure names the row that
 * broke.
 */
#include "model/seconds_text.h"

#include <gtest/gtest.h>

namespace klikomat {
namespace {

TEST(SecondsText, FormatsMillisecondsAsSecondsWithoutTrailingZeros) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {{0, "0"}, {1, "0.001"}, {250, "0.25"}, {1500, "1.5"}, {2000, "2"}, {90500, "90.5"},
                 {86399999, "86399.999"}, {-1500, "-1.5"}};
    // The fraction is kept to the millisecond and then loses its trailing zeros: 90500 gives
    // "90.5", 2000 gives "2" without a point.
    for (const auto& c : cases) EXPECT_EQ(FormatSeconds(c.ms), c.text) << c.ms;
}

TEST(SecondsText, StrictSecondsTakeDigitsAndUpToThreeDecimals) {
    const struct {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"90", 90000}, {"90.5", 90500}, {"0.001", 1}, {"0.25", 250}, {"604800", 604800000},
        {"", {}},      {".5", {}},      {"5.", {}},   {"1.2345", {}}, {"-1", {}},
        {"+1", {}},    {" 1", {}},      {"1 ", {}},   {"1e3", {}},    {"604800.001", {}},
        {"99999999999999999999", {}},
    };
    // The limit is inclusive: "604800" is exactly 604800000 ms and passes, while "604800.001" is
    // one millisecond more and is refused.
    for (const auto& c : cases) EXPECT_EQ(ParseSeconds(c.text, 604800000), c.ms) << c.text;
}

TEST(SecondsText, StrictCoordinatesTakeSixteenBitsWithAnOptionalMinus) {
    const struct {
        const char* text;
        std::optional<std::int16_t> value;
    } cases[] = {
        {"0", 0},        {"900", 900},  {"32767", 32767}, {"-32768", -32768}, {"-0", 0},    {"007", 7},
        {"32768", {}},   {"-32769", {}}, {"", {}},        {"-", {}},           {"--5", {}}, {"+5", {}},
        {" 5", {}},      {"5 ", {}},     {"1e3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCoordinate(c.text), c.value) << c.text;
}

TEST(SecondsText, TheWaitBoxReadsWholeSecondsAsEverAndDecimalsAsMilliseconds) {
    const struct {
        const char* text;
        std::int32_t seconds;
        std::int32_t ms;
    } cases[] = {
        // Whole numbers, read as the box always read them.
        {"1", 1, 0}, {"0", 0, 0}, {"86400", 86400, 0}, {"12abc", 12, 0}, {"", 0, 0}, {"-5", -5, 0},
        // Decimals.
        {"0.25", 0, 250}, {"1.5", 1, 1500}, {"0.001", 0, 1}, {".5", 0, 500}, {"2.000", 2, 0}, {"2.", 2, 0},
        {"0.0001", 0, 0}, {"0.1239", 0, 123}, {"-1.5", -1, 0}, {"86399.999", 86399, 86399999},
        {"86400.5", 86400, 0},
    };
    // Milliseconds are non-zero only when a fraction counts: "1.5" gives 1 and 1500, "2.000" gives
    // 2 and 0. Digits past the third are cut, not rounded, so "0.1239" gives 123.
    for (const auto& c : cases) {
        const WaitBoxValue value = ReadWaitBox(c.text);
        EXPECT_EQ(value.seconds, c.seconds) << c.text;
        EXPECT_EQ(value.milliseconds, c.ms) << c.text;
    }
}

}  // namespace
}  // namespace klikomat
