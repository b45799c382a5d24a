#pragma once

#include <algorithm>

namespace klikomat::testing {

// Whether the drawn pixels of a pointer's image (width by height, hot spot
// at hotX, hotY) make a cross-hair: lines through the hot spot across at
// least half the image each way, and nothing in the image's corners, however
// thick the lines are. An arrow, whose hot spot is its tip, has neither.
template <typename Drawn>
bool CrossShaped(int width, int height, int hotX, int hotY, Drawn drawn) {
    if (width < 8 || height < 8 || hotX < 3 || hotY < 3 || hotX > width - 4 || hotY > height - 4) return false;
    int across = 0;
    int down = 0;
    for (int x = 0; x < width; ++x) across += drawn(x, hotY);
    for (int y = 0; y < height; ++y) down += drawn(hotX, y);
    const int corner = std::min(width, height) / 4;
    int inCorners = 0;
    for (int y = 0; y < corner; ++y) {
        for (int x = 0; x < corner; ++x) {
            inCorners += drawn(x, y) + drawn(width - 1 - x, y) + drawn(x, height - 1 - y) +
                         drawn(width - 1 - x, height - 1 - y);
        }
    }
    return across * 2 >= width && down * 2 >= height && inCorners == 0;
}

}  // namespace klikomat::testing
