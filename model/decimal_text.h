#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace klikomat {

// Converts text as the C library's atoi does: leading white space, an optional
// sign, then digits up to the first non-digit; 0 when there are none. Digits are
// accumulated modulo 2^32 with no overflow test, so long numbers wrap around.
// Never overflows a signed type.
std::int32_t ParseDecimal(std::string_view text);

// Incremental form of ParseDecimal for text that arrives one character at a time
// (a file line of any length is converted without being stored).
class DecimalParser {
public:
    void Feed(char c);
    std::int32_t Value() const;

private:
    enum class Stage { LeadingSpace, Digits, Done };
    Stage m_stage = Stage::LeadingSpace;
    bool m_negative = false;
    std::uint32_t m_magnitude = 0;
};

// Signed decimal form: a "-" for negatives, no leading zeros, nothing else.
std::string FormatDecimal(std::int32_t value);

// The low 16 bits of a number, as a 16-bit field keeps them.
constexpr std::int16_t Low16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

}  // namespace klikomat
