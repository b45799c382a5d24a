/*
 * Makes a single-colour buffer by sizing an anonymous memory file, filling it through a temporary
 * mapping and handing its descriptor to the compositor as a pool.
 */
#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace klikomat {

wl_buffer* FilledBuffer(wl_shm* shm, std::int32_t width, std::int32_t height, std::uint32_t pixel) {
    const std::int32_t stride = width * 4;
    // Four bytes a pixel, rows unpadded: 1920 by 1080 gives a stride of 7680 and 8294400 bytes.
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("klikomat-cover", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return nullptr;
    }
    // A new file reads as zeros: fully transparent needs no filling.
    if (pixel != 0) {
        void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        std::fill_n(static_cast<std::uint32_t*>(pixels), size / 4, pixel);
        munmap(pixels, size);
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor for
    // sending, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace klikomat
