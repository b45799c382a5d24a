#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace klikomat::testing {

// An RGB image, three bytes a pixel, row by row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    std::array<unsigned char, 3> At(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // A binary PPM ("P6", maximum 255), as grim writes it.
    static std::optional<RgbImage> FromPpm(const std::string& ppm) {
        RgbImage image;
        int maximum = 0;
        int header = 0;
        if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &image.width, &image.height, &maximum, &header) != 3 ||
            maximum != 255 || image.width <= 0 || image.height <= 0) {
            return std::nullopt;
        }
        const std::size_t size = static_cast<std::size_t>(image.width) * image.height * 3;
        const std::size_t start = static_cast<std::size_t>(header) + 1;  // one white space after the maximum
        if (ppm.size() < start + size) return std::nullopt;
        image.pixels.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start),
                            ppm.begin() + static_cast<std::ptrdiff_t>(start + size));
        return image;
    }
};

}  // namespace klikomat::testing
