/*
 * Ties file descriptors and postponed work to GLib's main loop, so the callbacks run from that
 * loop and need it running.
 */
#include "platform/system/descriptor_watch.h"

#include <glib-unix.h>

namespace klikomat {

DescriptorWatch::DescriptorWatch(int descriptor, std::function<void()> onReady) : m_onReady(std::move(onReady)) {
    if (descriptor < 0) return;  // nothing to watch
    // The source holds a bare this, so the object must stay at its address while watched. The
    // callback has to read what is waiting: the source stays installed and fires again while the
    // descriptor is ready or hung up.
    m_source = g_unix_fd_add(
        descriptor, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](int, GIOCondition, gpointer data) -> gboolean {
            static_cast<DescriptorWatch*>(data)->m_onReady();
            return G_SOURCE_CONTINUE;
        },
        this);
}

DescriptorWatch::~DescriptorWatch() {
    if (m_source != 0) g_source_remove(m_source);
}

void RunSoon(std::weak_ptr<void> alive, std::function<void()> work) {
    struct Pending {
        std::weak_ptr<void> alive;
        std::function<void()> work;
    };
    // Default priority runs the work ahead of ordinary idle handlers. The destroy function frees
    // Pending even if the source is removed before it has run.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            if (!pending->alive.expired()) pending->work();
            return G_SOURCE_REMOVE;
        },
        new Pending{std::move(alive), std::move(work)}, [](gpointer data) { delete static_cast<Pending*>(data); });
}

}  // namespace klikomat
