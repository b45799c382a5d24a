#pragma once

namespace klikomat {

// Events are numbered 1 to 99; tables indexed by event number have 100 places.
constexpr int kMaxEvents = 99;

}  // namespace klikomat
