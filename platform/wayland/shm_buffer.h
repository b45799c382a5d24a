#pragma once

#include <wayland-client.h>

#include <cstdint>

namespace klikomat {

// A shared-memory ARGB buffer of one premultiplied colour, for the
// full-screen covers; nullptr when the memory cannot be had.
wl_buffer* FilledBuffer(wl_shm* shm, std::int32_t width, std::int32_t height, std::uint32_t pixel);

}  // namespace klikomat
