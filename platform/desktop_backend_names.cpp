#include "platform/desktop_backend.h"

// The backends' names, the same on every system.

namespace klikomat {

std::optional<DesktopBackend> ParseBackendName(const std::string& name) {
    if (name == "x11") return DesktopBackend::X11;
    if (name == "wlroots") return DesktopBackend::Wlroots;
    if (name == "portal") return DesktopBackend::Portal;
    if (name == "win32") return DesktopBackend::Win32;
    return std::nullopt;
}

const char* BackendName(DesktopBackend backend) {
    switch (backend) {
    case DesktopBackend::X11:
        return "x11";
    case DesktopBackend::Wlroots:
        return "wlroots";
    case DesktopBackend::Portal:
        return "portal";
    case DesktopBackend::Win32:
        return "win32";
    }
    return "?";
}

}  // namespace klikomat
