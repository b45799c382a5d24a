/*
 * Draws the random offsets that vary an event's position and wait, all from one engine, so the
 * order of the draws is part of what a seed reproduces.
 */
#include "playback/variation.h"

#include <chrono>

namespace klikomat {

std::uint64_t Variation::FreshSeed() {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ now;
}

std::uint64_t Variation::UniformBelow(std::uint64_t bound) {
    // The largest multiple of bound that fits; values from it up are redrawn, so each remainder is
    // equally likely. bound must not be 0.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value = m_engine();
    while (value >= limit) value = m_engine();
    return value % bound;
}

ScreenPoint Variation::InDisc(ScreenPoint center, std::int32_t radius) {
    if (radius <= 0) return center;
    const std::int64_t r = radius;
    const auto side = static_cast<std::uint64_t>(2 * r + 1);
    // Drawn from the square around the disc until a pixel falls inside it;
    // more than three of four do.
    for (;;) {
        // For radius 2, side is 5 and offsets run from -2 to 2; (2, 1) is redrawn, as 5 exceeds 4.
        const std::int64_t dx = static_cast<std::int64_t>(UniformBelow(side)) - r;
        const std::int64_t dy = static_cast<std::int64_t>(UniformBelow(side)) - r;
        if (dx * dx + dy * dy <= r * r) {
            return ScreenPoint{static_cast<std::int32_t>(center.x + dx), static_cast<std::int32_t>(center.y + dy)};
        }
    }
}

std::int32_t Variation::Spread(std::int32_t spread) {
    if (spread <= 0) return 0;
    // A spread of 5 draws 0 to 10, then shifts it to -5 to 5.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(UniformBelow(2 * static_cast<std::uint64_t>(spread) + 1)) -
                                     spread);
}

}  // namespace klikomat
