// libei's functions that Klikomat calls, once each, as libei 1.x declares
// them: KLIKOMAT_EI_SYM(ret, member, symbol, params), expanded in
// ei_library.h where EiLibrary's pointers are declared and in ei_library.cpp
// where they are looked up. No include guard: each expansion includes it again.

KLIKOMAT_EI_SYM(struct ei*, newSender, ei_new_sender, (void* userData))
KLIKOMAT_EI_SYM(struct ei*, unref, ei_unref, (struct ei* ei))
KLIKOMAT_EI_SYM(void, configureName, ei_configure_name, (struct ei* ei, const char* name))
KLIKOMAT_EI_SYM(void, logSetHandler, ei_log_set_handler, (struct ei* ei, EiLogHandler handler))
KLIKOMAT_EI_SYM(int, setupBackendFd, ei_setup_backend_fd, (struct ei* ei, int fd))
KLIKOMAT_EI_SYM(int, getFd, ei_get_fd, (struct ei* ei))
KLIKOMAT_EI_SYM(void, dispatch, ei_dispatch, (struct ei* ei))
KLIKOMAT_EI_SYM(struct ei_event*, getEvent, ei_get_event, (struct ei* ei))
KLIKOMAT_EI_SYM(std::uint64_t, now, ei_now, (struct ei* ei))
KLIKOMAT_EI_SYM(struct ei_event*, eventUnref, ei_event_unref, (struct ei_event* event))
KLIKOMAT_EI_SYM(int, eventGetType, ei_event_get_type, (struct ei_event* event))
KLIKOMAT_EI_SYM(struct ei_seat*, eventGetSeat, ei_event_get_seat, (struct ei_event* event))
KLIKOMAT_EI_SYM(struct ei_device*, eventGetDevice, ei_event_get_device, (struct ei_event* event))
// Capabilities, then a null pointer.
KLIKOMAT_EI_SYM(void, seatBindCapabilities, ei_seat_bind_capabilities, (struct ei_seat* seat, ...))
KLIKOMAT_EI_SYM(struct ei_device*, deviceRef, ei_device_ref, (struct ei_device* device))
KLIKOMAT_EI_SYM(struct ei_device*, deviceUnref, ei_device_unref, (struct ei_device* device))
KLIKOMAT_EI_SYM(bool, deviceHasCapability, ei_device_has_capability, (struct ei_device* device, int capability))
KLIKOMAT_EI_SYM(struct ei_region*, deviceGetRegion, ei_device_get_region, (struct ei_device* device, std::size_t index))
KLIKOMAT_EI_SYM(std::uint32_t, regionGetX, ei_region_get_x, (struct ei_region* region))
KLIKOMAT_EI_SYM(std::uint32_t, regionGetY, ei_region_get_y, (struct ei_region* region))
KLIKOMAT_EI_SYM(std::uint32_t, regionGetWidth, ei_region_get_width, (struct ei_region* region))
KLIKOMAT_EI_SYM(std::uint32_t, regionGetHeight, ei_region_get_height, (struct ei_region* region))
KLIKOMAT_EI_SYM(void, deviceStartEmulating, ei_device_start_emulating, (struct ei_device* device, std::uint32_t sequence))
KLIKOMAT_EI_SYM(void, deviceStopEmulating, ei_device_stop_emulating, (struct ei_device* device))
KLIKOMAT_EI_SYM(void, deviceFrame, ei_device_frame, (struct ei_device* device, std::uint64_t time))
KLIKOMAT_EI_SYM(void, devicePointerMotionAbsolute, ei_device_pointer_motion_absolute,
                (struct ei_device* device, double x, double y))
KLIKOMAT_EI_SYM(void, deviceButtonButton, ei_device_button_button,
                (struct ei_device* device, std::uint32_t button, bool isPress))
KLIKOMAT_EI_SYM(void, deviceScrollDiscrete, ei_device_scroll_discrete,
                (struct ei_device* device, std::int32_t x, std::int32_t y))
