#include "platform/portal/ei_library.h"

#include <dlfcn.h>

#include <optional>

namespace klikomat {

namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<EiLibrary> Load() {
    void* library = dlopen("libei.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    EiLibrary ei{};
    const bool complete =
        Find(library, "ei_new_sender", ei.newSender) && Find(library, "ei_unref", ei.unref) &&
        Find(library, "ei_configure_name", ei.configureName) &&
        Find(library, "ei_log_set_handler", ei.logSetHandler) &&
        Find(library, "ei_setup_backend_fd", ei.setupBackendFd) && Find(library, "ei_get_fd", ei.getFd) &&
        Find(library, "ei_dispatch", ei.dispatch) && Find(library, "ei_get_event", ei.getEvent) &&
        Find(library, "ei_now", ei.now) && Find(library, "ei_event_unref", ei.eventUnref) &&
        Find(library, "ei_event_get_type", ei.eventGetType) && Find(library, "ei_event_get_seat", ei.eventGetSeat) &&
        Find(library, "ei_event_get_device", ei.eventGetDevice) &&
        Find(library, "ei_seat_bind_capabilities", ei.seatBindCapabilities) &&
        Find(library, "ei_device_ref", ei.deviceRef) && Find(library, "ei_device_unref", ei.deviceUnref) &&
        Find(library, "ei_device_has_capability", ei.deviceHasCapability) &&
        Find(library, "ei_device_get_region", ei.deviceGetRegion) &&
        Find(library, "ei_region_get_x", ei.regionGetX) && Find(library, "ei_region_get_y", ei.regionGetY) &&
        Find(library, "ei_region_get_width", ei.regionGetWidth) &&
        Find(library, "ei_region_get_height", ei.regionGetHeight) &&
        Find(library, "ei_device_start_emulating", ei.deviceStartEmulating) &&
        Find(library, "ei_device_stop_emulating", ei.deviceStopEmulating) &&
        Find(library, "ei_device_frame", ei.deviceFrame) &&
        Find(library, "ei_device_pointer_motion_absolute", ei.devicePointerMotionAbsolute) &&
        Find(library, "ei_device_button_button", ei.deviceButtonButton) &&
        Find(library, "ei_device_scroll_discrete", ei.deviceScrollDiscrete);
    if (!complete) {
        dlclose(library);
        return std::nullopt;
    }
    // Kept loaded for the rest of the process, as PipeWire's is.
    return ei;
}

}  // namespace

const EiLibrary* LoadEi() {
    static const std::optional<EiLibrary> library = Load();
    return library ? &*library : nullptr;
}

}  // namespace klikomat
