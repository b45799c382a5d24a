/*
 * Answers the backend questions for Windows, where Win32 is the only one that can be chosen or
 * opened. No session is probed: the facts stay at their defaults and the choice rests on the
 * request alone.
 */
#include "platform/desktop_backend.h"

#include "platform/desktop_input.h"

namespace klikomat {

// Windows has one way to the pointer: SendInput on the session's own desktop.

std::optional<DesktopBackend> ParseBackendName(const std::string& name) {
    // Names of backends that Windows lacks are parsed too, so that ChooseDesktopBackend can refuse
    // them with its own message; only an unknown name gives nothing.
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
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "?";
}

SessionFacts ProbeSession(std::optional<DesktopBackend>) {
    return {};
}

BackendChoice ChooseDesktopBackend(const SessionFacts&, std::optional<DesktopBackend> requested) {
    // No request passes this test and gets Win32. A request for X11, for instance, returns no
    // backend and a reason naming "x11".
    if (requested && requested != DesktopBackend::Win32) {
        return {std::nullopt, std::string("Klikomat: --backend ") + BackendName(*requested) +
                                  " is not available on Windows, where clicks go through SendInput."};
    }
    return {DesktopBackend::Win32, "a Windows desktop: clicks go through SendInput."};
}

// Checks the backend again, since a caller may come here without ChooseDesktopBackend. The
// sightings pointer is ignored.
std::unique_ptr<DesktopInput> OpenDesktopInput(DesktopBackend backend, PointerSightings*) {
    if (backend != DesktopBackend::Win32) {
        throw DesktopUnavailable(std::string("Klikomat: the ") + BackendName(backend) +
                                 " backend is not available on Windows.");
    }
    return OpenWin32DesktopInput();
}

std::unique_ptr<DesktopInput> OpenDesktopInput() {
    return OpenWin32DesktopInput();
}

}  // namespace klikomat
