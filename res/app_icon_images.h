#pragma once

#include <cstddef>
#include <span>

namespace klikomat {

struct EmbeddedFile {
    int key;
    const unsigned char* data;
    std::size_t size;
};

// The application icon (res/app_icon.svg) rendered as PNG images by the build,
// smallest first; key is the image's width and height in pixels.
std::span<const EmbeddedFile> AppIconImages();

}  // namespace klikomat
