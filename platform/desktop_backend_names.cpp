#include "platform/desktop_backend.h"

#include <vector>

#include "platform/backend_list.h"

// The backends' names, the same on every system, and which of them this
// system has: the command line reads them without linking a backend.

namespace klikomat {

std::optional<DesktopBackend> ParseBackendName(const std::string& name) {
    if (name == "x11") return DesktopBackend::X11;
    if (name == "wlroots") return DesktopBackend::Wlroots;
    if (name == "portal") return DesktopBackend::Portal;
    if (name == "win32") return DesktopBackend::Win32;
    return std::nullopt;
}

bool OnThisSystem(DesktopBackend backend) {
#define KLIKOMAT_IS(name, reach) || backend == DesktopBackend::name
    return false KLIKOMAT_BACKENDS(KLIKOMAT_IS);
#undef KLIKOMAT_IS
}

std::string ThisSystemsBackendNames() {
    std::vector<const char*> names;
    for (DesktopBackend backend :
         {DesktopBackend::X11, DesktopBackend::Wlroots, DesktopBackend::Portal, DesktopBackend::Win32}) {
        if (OnThisSystem(backend)) names.push_back(BackendName(backend));
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 < names.size() ? ", " : " or ";
        text += names[i];
    }
    return text;
}

}  // namespace klikomat
