/*
 * Hands a descriptor to wxWidgets' event loop and forwards each readable event to a callback, for
 * as long as the DescriptorWatch lives.
 */
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include "platform/descriptor_watch_wx.h"

namespace klikomat {

struct DescriptorWatch::Source final : wxEventLoopSourceHandler {
    explicit Source(std::function<void()> onReadable) : onReadable(std::move(onReadable)) {}
    // Deleting the event source ends the watch; for a negative descriptor it is still null and
    // nothing happens.
    ~Source() override { delete source; }

    void OnReadWaiting() override { onReadable(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

    std::function<void()> onReadable;
    wxEventLoopSource* source = nullptr;
};

DescriptorWatch::DescriptorWatch(int descriptor, std::function<void()> onReadable)
    : m_source(std::make_unique<Source>(std::move(onReadable))) {
    // Watched in every loop of the toolkit, not only the one running now.
    if (descriptor >= 0) {
        m_source->source = wxEventLoopBase::AddSourceForFD(descriptor, m_source.get(), wxEVENT_SOURCE_INPUT);
    }
}

// Defined here because unique_ptr needs the complete Source to delete it.
DescriptorWatch::~DescriptorWatch() = default;

}  // namespace klikomat
