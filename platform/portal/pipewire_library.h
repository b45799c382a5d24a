#pragma once

#include <pipewire/pipewire.h>

namespace klikomat {

// PipeWire's client library, loaded the first time a screen cast is read
// rather than with the program: only the remote-desktop portal needs it, and
// it would cost every other start its loading and pages.
struct PipeWireLibrary {
    decltype(&::pw_init) init;
    decltype(&::pw_thread_loop_new) threadLoopNew;
    decltype(&::pw_thread_loop_get_loop) threadLoopGetLoop;
    decltype(&::pw_thread_loop_lock) threadLoopLock;
    decltype(&::pw_thread_loop_unlock) threadLoopUnlock;
    decltype(&::pw_thread_loop_start) threadLoopStart;
    decltype(&::pw_thread_loop_stop) threadLoopStop;
    decltype(&::pw_thread_loop_destroy) threadLoopDestroy;
    decltype(&::pw_context_new) contextNew;
    decltype(&::pw_context_connect_fd) contextConnectFd;
    decltype(&::pw_context_destroy) contextDestroy;
    decltype(&::pw_core_disconnect) coreDisconnect;
    decltype(&::pw_properties_new) propertiesNew;
    decltype(&::pw_stream_new) streamNew;
    decltype(&::pw_stream_add_listener) streamAddListener;
    decltype(&::pw_stream_connect) streamConnect;
    decltype(&::pw_stream_update_params) streamUpdateParams;
    decltype(&::pw_stream_dequeue_buffer) streamDequeueBuffer;
    decltype(&::pw_stream_queue_buffer) streamQueueBuffer;
    decltype(&::pw_stream_destroy) streamDestroy;
};

// The library, loaded and initialised once; nullptr where it is not installed
// or lacks a function.
const PipeWireLibrary* LoadPipeWire();

}  // namespace klikomat
