#include "platform/system/descriptor_watch.h"

#include <windows.h>
#include <wx/app.h>

#include <cstdint>

namespace klikomat {

namespace {

// Shared between the system's wait thread and the UI thread, so that a watch
// that goes while a callback is on its way is not called.
struct Watched {
    std::function<void()> onReady;
    bool gone = false;
};

void CALLBACK OnSignalled(void* data, BOOLEAN) {
    // The watch outlives every callback: its destructor waits for them.
    auto watched = std::static_pointer_cast<Watched>(*static_cast<std::shared_ptr<void>*>(data));
    if (wxTheApp == nullptr) return;
    wxTheApp->CallAfter([watched] {
        if (!watched->gone) watched->onReady();
    });
}

}  // namespace

// The system's thread pool waits for the handle (an auto-reset event, which
// the wait resets) and hands each signal to the UI thread.
DescriptorWatch::DescriptorWatch(int descriptor, std::function<void()> onReady) : m_onReady(std::move(onReady)) {
    if (descriptor < 0) return;  // nothing to watch
    m_watched = std::make_shared<Watched>(Watched{m_onReady, false});
    HANDLE wait = nullptr;
    if (!RegisterWaitForSingleObject(&wait, reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor)),
                                     OnSignalled, &m_watched, INFINITE, WT_EXECUTEDEFAULT)) {
        m_watched.reset();
        return;
    }
    m_wait = wait;
}

DescriptorWatch::~DescriptorWatch() {
    if (m_wait == nullptr) return;
    // Returns once a callback that is running has finished.
    UnregisterWaitEx(static_cast<HANDLE>(m_wait), INVALID_HANDLE_VALUE);
    std::static_pointer_cast<Watched>(m_watched)->gone = true;
}

void RunSoon(std::weak_ptr<void> alive, std::function<void()> work) {
    wxTheApp->CallAfter([alive = std::move(alive), work = std::move(work)] {
        if (!alive.expired()) work();
    });
}

}  // namespace klikomat
