/*
 * Answers questions about desktop backends with fixed results, as Win32 is the one backend
 * accepted here. The probes return empty facts and the choice ignores them, so only an explicit
 * request can change its outcome. Opening by backend checks the value again before it creates the
 * input.
 */
#include "platform/desktop_backend.h"

#include "platform/desktop_input.h"
#include "platform/portal/desktop_input.h"

namespace klikomat {

// Windows has one way to the pointer: SendInput on the session's own desktop.

SessionFacts ProbeSession(std::optional<DesktopBackend>) {
    return {};
}

SessionFacts ProbeDisplays(std::optional<DesktopBackend>) {
    return {};
}

bool PortalWouldBeAsked(const SessionFacts&, std::optional<DesktopBackend>) {
    return false;
}

BackendChoice ChooseDesktopBackend(const SessionFacts&, std::optional<DesktopBackend> requested) {
    // No request counts as Win32; any other backend gives an empty choice with the reason as text,
    // not an exception.
    if (requested && requested != DesktopBackend::Win32) {
        return {std::nullopt, std::string("Klikomat: --backend ") + BackendName(*requested) +
                                  " is not available on Windows, where clicks go through SendInput."};
    }
    return {DesktopBackend::Win32, "a Windows desktop: clicks go through SendInput."};
}

std::unique_ptr<DesktopInput> OpenDesktopInput(DesktopBackend backend, PointerSightings*,
                                               const std::function<void(const std::string&)>&) {
    // Unlike the choice above, a refusal here is thrown, so a caller never receives a null input
    // for a wrong backend.
    if (backend != DesktopBackend::Win32) {
        throw DesktopUnavailable(std::string("Klikomat: the ") + BackendName(backend) +
                                 " backend is not available on Windows.");
    }
    return OpenWin32DesktopInput();
}

std::unique_ptr<DesktopInput> OpenDesktopInput() {
    return OpenWin32DesktopInput();
}

// Defaulted in this file, where the headers above make the types of the owned members visible.
WindowInput::WindowInput() = default;
WindowInput::WindowInput(WindowInput&&) noexcept = default;
WindowInput& WindowInput::operator=(WindowInput&&) noexcept = default;
WindowInput::~WindowInput() = default;

// Nothing to ask the user, and GetCursorPos at every tick serves the window.
WindowInput OpenWindowInput(DesktopBackend backend, PointerSightings* sightings) {
    WindowInput window;
    // A refused backend throws through here; the other members keep their defaults.
    window.input = OpenDesktopInput(backend, sightings);
    return window;
}

// The stop key is StopKey's hot key (stop_key_win32.cpp).
std::unique_ptr<GlobalStopKey> OpenGlobalStopKey(DesktopBackend, const std::string&, std::function<void()>) {
    // The callback is dropped without being called.
    return nullptr;
}

}  // namespace klikomat
