// PipeWire's functions that Klikomat calls, once each:
// KLIKOMAT_PW_SYM(member, symbol), expanded in pipewire_library.h where
// PipeWireLibrary's pointers are declared and in pipewire_library.cpp where
// they are looked up. No include guard: each expansion includes it again.

KLIKOMAT_PW_SYM(init, pw_init)
KLIKOMAT_PW_SYM(threadLoopNew, pw_thread_loop_new)
KLIKOMAT_PW_SYM(threadLoopGetLoop, pw_thread_loop_get_loop)
KLIKOMAT_PW_SYM(threadLoopLock, pw_thread_loop_lock)
KLIKOMAT_PW_SYM(threadLoopUnlock, pw_thread_loop_unlock)
KLIKOMAT_PW_SYM(threadLoopStart, pw_thread_loop_start)
KLIKOMAT_PW_SYM(threadLoopStop, pw_thread_loop_stop)
KLIKOMAT_PW_SYM(threadLoopDestroy, pw_thread_loop_destroy)
KLIKOMAT_PW_SYM(contextNew, pw_context_new)
KLIKOMAT_PW_SYM(contextConnectFd, pw_context_connect_fd)
KLIKOMAT_PW_SYM(contextDestroy, pw_context_destroy)
KLIKOMAT_PW_SYM(coreDisconnect, pw_core_disconnect)
KLIKOMAT_PW_SYM(propertiesNew, pw_properties_new)
KLIKOMAT_PW_SYM(streamNew, pw_stream_new)
KLIKOMAT_PW_SYM(streamAddListener, pw_stream_add_listener)
KLIKOMAT_PW_SYM(streamConnect, pw_stream_connect)
KLIKOMAT_PW_SYM(streamUpdateParams, pw_stream_update_params)
KLIKOMAT_PW_SYM(streamDequeueBuffer, pw_stream_dequeue_buffer)
KLIKOMAT_PW_SYM(streamQueueBuffer, pw_stream_queue_buffer)
KLIKOMAT_PW_SYM(streamDestroy, pw_stream_destroy)
