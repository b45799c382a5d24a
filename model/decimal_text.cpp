/*
 * Converts decimal text to 32-bit integers and back, doing the arithmetic on unsigned magnitudes
 * so that it wraps instead of overflowing. ParseDecimal runs its text through a DecimalParser,
 * whose stage only moves forward, from space to digits to done; Value applies the sign and can be
 * read after any character.
 */
#include "model/decimal_text.h"

namespace klikomat {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void DecimalParser::Feed(char c) {
    switch (m_stage) {
    case Stage::LeadingSpace:
        if (IsSpace(c)) return;
        m_stage = Stage::Digits;
        if (c == '+' || c == '-') {
            m_negative = (c == '-');
            return;
        }
        // A first character that is no sign may be a digit, so this same call handles it;
        // otherwise "7" would read as 0.
        [[fallthrough]];
    case Stage::Digits:
        if (!IsDigit(c)) {
            m_stage = Stage::Done;
            return;
        }
        // Wraps modulo 2^32: 4294967297 becomes 1.
        m_magnitude = m_magnitude * 10u + static_cast<std::uint32_t>(c - '0');
        return;
    case Stage::Done:
        return;
    }
}

std::int32_t DecimalParser::Value() const {
    const std::uint32_t bits = m_negative ? 0u - m_magnitude : m_magnitude;
    return static_cast<std::int32_t>(bits);  // modular since C++20
}

std::int32_t ParseDecimal(std::string_view text) {
    DecimalParser parser;
    for (char c : text) parser.Feed(c);
    return parser.Value();
}

std::string FormatDecimal(std::int32_t value) {
    // Work on the unsigned magnitude so that INT32_MIN needs no special case.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                        : static_cast<std::uint32_t>(value);
    char digits[12];
    int length = 0;
    // Runs once even for 0, giving "0"; digits come out lowest first and are copied in reverse.
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    std::string text;
    text.reserve(static_cast<std::size_t>(length) + 1);
    if (value < 0) text.push_back('-');
    while (length > 0) text.push_back(digits[--length]);
    return text;
}

}  // namespace klikomat
