#include "platform/portal/ei_library.h"

#include <dlfcn.h>

#include <optional>

#include "platform/portal/library_symbols.h"

namespace klikomat {

namespace {

std::optional<EiLibrary> Load() {
    void* library = dlopen("libei.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    EiLibrary ei{};
    const bool complete =
        FindSymbol(library, "ei_new_sender", ei.newSender) && FindSymbol(library, "ei_unref", ei.unref) &&
        FindSymbol(library, "ei_configure_name", ei.configureName) &&
        FindSymbol(library, "ei_log_set_handler", ei.logSetHandler) &&
        FindSymbol(library, "ei_setup_backend_fd", ei.setupBackendFd) && FindSymbol(library, "ei_get_fd", ei.getFd) &&
        FindSymbol(library, "ei_dispatch", ei.dispatch) && FindSymbol(library, "ei_get_event", ei.getEvent) &&
        FindSymbol(library, "ei_now", ei.now) && FindSymbol(library, "ei_event_unref", ei.eventUnref) &&
        FindSymbol(library, "ei_event_get_type", ei.eventGetType) && FindSymbol(library, "ei_event_get_seat", ei.eventGetSeat) &&
        FindSymbol(library, "ei_event_get_device", ei.eventGetDevice) &&
        FindSymbol(library, "ei_seat_bind_capabilities", ei.seatBindCapabilities) &&
        FindSymbol(library, "ei_device_ref", ei.deviceRef) && FindSymbol(library, "ei_device_unref", ei.deviceUnref) &&
        FindSymbol(library, "ei_device_has_capability", ei.deviceHasCapability) &&
        FindSymbol(library, "ei_device_get_region", ei.deviceGetRegion) &&
        FindSymbol(library, "ei_region_get_x", ei.regionGetX) && FindSymbol(library, "ei_region_get_y", ei.regionGetY) &&
        FindSymbol(library, "ei_region_get_width", ei.regionGetWidth) &&
        FindSymbol(library, "ei_region_get_height", ei.regionGetHeight) &&
        FindSymbol(library, "ei_device_start_emulating", ei.deviceStartEmulating) &&
        FindSymbol(library, "ei_device_stop_emulating", ei.deviceStopEmulating) &&
        FindSymbol(library, "ei_device_frame", ei.deviceFrame) &&
        FindSymbol(library, "ei_device_pointer_motion_absolute", ei.devicePointerMotionAbsolute) &&
        FindSymbol(library, "ei_device_button_button", ei.deviceButtonButton) &&
        FindSymbol(library, "ei_device_scroll_discrete", ei.deviceScrollDiscrete);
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
