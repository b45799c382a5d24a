#include <glib-unix.h>

#include <csignal>

#include "platform/system/close_signals.h"

namespace klikomat {

namespace {

gboolean OnCloseSignal(gpointer request) {
    (*static_cast<std::function<void()>*>(request))();
    return G_SOURCE_CONTINUE;
}

}  // namespace

void HandleCloseSignals(std::function<void()> request) {
    // Kept for the rest of the process, as the signal sources are.
    auto* kept = new std::function<void()>(std::move(request));
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) g_unix_signal_add(signal, OnCloseSignal, kept);
}

}  // namespace klikomat
