#pragma once

#include <functional>
#include <memory>

namespace klikomat {

// Calls back on the UI thread whenever a file descriptor has something to
// read (or has hung up), from the toolkit's own event loop. On Windows the
// descriptor is the value of a waitable handle, and each signal of it calls back.
class DescriptorWatch {
public:
    DescriptorWatch(int descriptor, std::function<void()> onReady);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

private:
    std::function<void()> m_onReady;
    // GLib: the event source. Windows: the system's wait, and what its
    // callbacks share with the UI thread. Each system leaves the other's unused.
    [[maybe_unused]] unsigned m_source = 0;
    [[maybe_unused]] void* m_wait = nullptr;
    std::shared_ptr<void> m_watched;
};

// Runs work on the UI thread once the current event has been handled, unless
// the owner of alive has gone by then.
void RunSoon(std::weak_ptr<void> alive, std::function<void()> work);

}  // namespace klikomat
