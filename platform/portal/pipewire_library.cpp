#include "platform/portal/pipewire_library.h"

#include <dlfcn.h>

#include <optional>

#include "platform/portal/library_symbols.h"

namespace klikomat {

namespace {

std::optional<PipeWireLibrary> Load() {
    void* library = dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    PipeWireLibrary pw{};
    const bool complete =
        FindSymbol(library, "pw_init", pw.init) && FindSymbol(library, "pw_thread_loop_new", pw.threadLoopNew) &&
        FindSymbol(library, "pw_thread_loop_get_loop", pw.threadLoopGetLoop) &&
        FindSymbol(library, "pw_thread_loop_lock", pw.threadLoopLock) &&
        FindSymbol(library, "pw_thread_loop_unlock", pw.threadLoopUnlock) &&
        FindSymbol(library, "pw_thread_loop_start", pw.threadLoopStart) &&
        FindSymbol(library, "pw_thread_loop_stop", pw.threadLoopStop) &&
        FindSymbol(library, "pw_thread_loop_destroy", pw.threadLoopDestroy) &&
        FindSymbol(library, "pw_context_new", pw.contextNew) &&
        FindSymbol(library, "pw_context_connect_fd", pw.contextConnectFd) &&
        FindSymbol(library, "pw_context_destroy", pw.contextDestroy) &&
        FindSymbol(library, "pw_core_disconnect", pw.coreDisconnect) &&
        FindSymbol(library, "pw_properties_new", pw.propertiesNew) && FindSymbol(library, "pw_stream_new", pw.streamNew) &&
        FindSymbol(library, "pw_stream_add_listener", pw.streamAddListener) &&
        FindSymbol(library, "pw_stream_connect", pw.streamConnect) &&
        FindSymbol(library, "pw_stream_update_params", pw.streamUpdateParams) &&
        FindSymbol(library, "pw_stream_dequeue_buffer", pw.streamDequeueBuffer) &&
        FindSymbol(library, "pw_stream_queue_buffer", pw.streamQueueBuffer) &&
        FindSymbol(library, "pw_stream_destroy", pw.streamDestroy);
    if (!complete) {
        dlclose(library);
        return std::nullopt;
    }
    // Kept loaded for the rest of the process: its threads may outlive a tracker.
    pw.init(nullptr, nullptr);
    return pw;
}

}  // namespace

const PipeWireLibrary* LoadPipeWire() {
    static const std::optional<PipeWireLibrary> library = Load();
    return library ? &*library : nullptr;
}

}  // namespace klikomat
