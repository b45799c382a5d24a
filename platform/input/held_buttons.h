#pragma once

#include <cstdint>

#include "playback/mouse_input.h"

namespace klikomat {

// The buttons a burst has pressed and not yet released, as its calls pass.
class HeldButtons {
public:
    // A call on its way to the desktop.
    void Note(std::uint32_t flags) {
        m_down |= flags & kDownFlags;
        m_down &= ~((flags & UpFlagsOf(kDownFlags)) >> 1);
    }
    // Of these flags, the releases of what is held: all a stopped burst may still send.
    std::uint32_t ReleasesOnly(std::uint32_t flags) const { return flags & UpFlagsOf(m_down); }
    // The flags that release everything held, now counted as released.
    std::uint32_t TakeReleases() {
        const std::uint32_t up = UpFlagsOf(m_down);
        m_down = 0;
        return up;
    }

private:
    static constexpr std::uint32_t kDownFlags = kMouseLeftDown | kMouseRightDown | kMouseMiddleDown;
    // The up flag of each down flag is the next bit.
    static constexpr std::uint32_t UpFlagsOf(std::uint32_t downFlags) { return downFlags << 1; }

    std::uint32_t m_down = 0;
};

}  // namespace klikomat
