/*
 * Pins down the conversions between text and numbers that the program file relies on: parsing
 * never fails but wraps or gives 0, and narrowing drops the high bits.
 */
#include "model/decimal_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace klikomat {
namespace {

TEST(ParseDecimal, ConvertsAsAtoiWithWrapAround) {
    // One sign is taken after leading white space, and digits must follow it at once. Values are
    // kept modulo 2^32: 2147483648 becomes INT32_MIN, and 4294967296 becomes 0.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {" -7", -7},
        {"\t\r\n\v\f 5", 5},
        {"+8", 8},
        {"-", 0},
        {"+-3", 0},
        {"- 3", 0},
        {"5\r", 5},
        {"5 6", 5},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"4294967297", 1},  // 2^32 + 1
        {"4294967296", 0},
        {"-4294967297", -1},
        {"99999999999999999999", static_cast<std::int32_t>(1661992959u)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(FormatDecimal, WritesSignedDecimal) {
    EXPECT_EQ(FormatDecimal(0), "0");
    EXPECT_EQ(FormatDecimal(86400), "86400");
    EXPECT_EQ(FormatDecimal(-25536), "-25536");
    EXPECT_EQ(FormatDecimal(INT32_MIN), "-2147483648");
    EXPECT_EQ(FormatDecimal(INT32_MAX), "2147483647");
}

// The result is signed: -32769 + 65536 = 32767.
TEST(Low16, KeepsTheLowSixteenBits) {
    EXPECT_EQ(Low16(40000), -25536);
    EXPECT_EQ(Low16(65536), 0);
    EXPECT_EQ(Low16(-1), -1);
    EXPECT_EQ(Low16(-32769), 32767);
    EXPECT_EQ(Low16(INT32_MIN), 0);
}

}  // namespace
}  // namespace klikomat
