#include "platform/portal/pipewire_library.h"

#include <dlfcn.h>

#include <optional>

namespace klikomat {

namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<PipeWireLibrary> Load() {
    void* library = dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    PipeWireLibrary pw{};
    const bool complete =
        Find(library, "pw_init", pw.init) && Find(library, "pw_thread_loop_new", pw.threadLoopNew) &&
        Find(library, "pw_thread_loop_get_loop", pw.threadLoopGetLoop) &&
        Find(library, "pw_thread_loop_lock", pw.threadLoopLock) &&
        Find(library, "pw_thread_loop_unlock", pw.threadLoopUnlock) &&
        Find(library, "pw_thread_loop_start", pw.threadLoopStart) &&
        Find(library, "pw_thread_loop_stop", pw.threadLoopStop) &&
        Find(library, "pw_thread_loop_destroy", pw.threadLoopDestroy) &&
        Find(library, "pw_context_new", pw.contextNew) &&
        Find(library, "pw_context_connect_fd", pw.contextConnectFd) &&
        Find(library, "pw_context_destroy", pw.contextDestroy) &&
        Find(library, "pw_core_disconnect", pw.coreDisconnect) &&
        Find(library, "pw_properties_new", pw.propertiesNew) && Find(library, "pw_stream_new", pw.streamNew) &&
        Find(library, "pw_stream_add_listener", pw.streamAddListener) &&
        Find(library, "pw_stream_connect", pw.streamConnect) &&
        Find(library, "pw_stream_update_params", pw.streamUpdateParams) &&
        Find(library, "pw_stream_dequeue_buffer", pw.streamDequeueBuffer) &&
        Find(library, "pw_stream_queue_buffer", pw.streamQueueBuffer) &&
        Find(library, "pw_stream_destroy", pw.streamDestroy);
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
