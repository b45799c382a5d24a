#pragma once

#include <cstdint>
#include <random>

#include "playback/mouse_input.h"

namespace klikomat {

// The random source of a run's variation. The engine and every mapping from
// its output are fully specified, so a seed gives the same plays on every
// system and build.
class Variation {
public:
    explicit Variation(std::uint64_t seed) : m_engine(seed) {}

    // A seed that differs from run to run.
    static std::uint64_t FreshSeed();

    // A pixel drawn uniformly from those within radius of center (distance at
    // most radius); center itself for a radius of 0 or less.
    ScreenPoint InDisc(ScreenPoint center, std::int32_t radius);
    // A whole number drawn uniformly from -spread to spread; 0 for a spread of
    // 0 or less.
    std::int32_t Spread(std::int32_t spread);

private:
    // Uniform from 0 to bound - 1, without the bias of a plain remainder.
    std::uint64_t UniformBelow(std::uint64_t bound);

    std::mt19937_64 m_engine;
};

}  // namespace klikomat
