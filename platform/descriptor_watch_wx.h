#pragma once

#include <functional>
#include <memory>

namespace klikomat {

// Calls back from the toolkit's event loop whenever a descriptor turns
// readable: from the main loop and from the loops of modal boxes, file
// dialogs and open menus alike, and while the window is minimised.
class DescriptorWatch {
public:
    DescriptorWatch(int descriptor, std::function<void()> onReadable);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

private:
    struct Source;
    std::unique_ptr<Source> m_source;
};

}  // namespace klikomat
