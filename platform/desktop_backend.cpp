#include "platform/desktop_backend.h"

#include <cstdlib>

#include "platform/desktop_input.h"
#include "platform/portal/desktop_input.h"
#include "platform/wayland/wayland_globals.h"

namespace klikomat {

namespace {

constexpr char kVirtualPointerProtocol[] = "zwlr_virtual_pointer_manager_v1";
constexpr char kRemoteDesktopPortal[] = "org.freedesktop.portal.RemoteDesktop";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

SessionFacts ProbeDisplays(std::optional<DesktopBackend> requested) {
    SessionFacts facts;
    facts.waylandDisplay = Environment("WAYLAND_DISPLAY");
    facts.x11Display = Environment("DISPLAY");
    if (requested == DesktopBackend::X11 || facts.waylandDisplay.empty()) return facts;
    if (auto wayland = WaylandGlobals::Connect()) {
        facts.waylandReached = true;
        facts.virtualPointer = wayland->Offers(kVirtualPointerProtocol);
    }
    return facts;
}

// The portal is asked only where it would be used: asking may start it.
bool PortalWouldBeAsked(const SessionFacts& facts, std::optional<DesktopBackend> requested) {
    if (requested) return requested == DesktopBackend::Portal;
    return facts.waylandReached && !facts.virtualPointer;
}

SessionFacts ProbeSession(std::optional<DesktopBackend> requested) {
    SessionFacts facts = ProbeDisplays(requested);
    if (PortalWouldBeAsked(facts, requested)) facts.remoteDesktopPortal = PortalRemoteDesktopVersion().has_value();
    return facts;
}

BackendChoice ChooseDesktopBackend(const SessionFacts& facts, std::optional<DesktopBackend> requested) {
    const std::string wayland = "WAYLAND_DISPLAY=" + facts.waylandDisplay;
    const bool waylandSession = !facts.waylandDisplay.empty();

    if (requested == DesktopBackend::X11) {
        return {DesktopBackend::X11,
                waylandSession ? "--backend x11 was given: clicks go through XTest and reach only the programs "
                                 "that run under Xwayland."
                               : "--backend x11 was given: clicks go through XTest."};
    }
    if (requested == DesktopBackend::Portal) {
        if (!facts.remoteDesktopPortal) {
            return {std::nullopt, std::string("Klikomat: --backend portal needs the remote desktop portal (") +
                                      kRemoteDesktopPortal + "), and none answers on the session bus."};
        }
        return {DesktopBackend::Portal,
                std::string("--backend portal was given, and the remote desktop portal answers on the session bus.")};
    }
    if (requested == DesktopBackend::Wlroots) {
        if (!waylandSession) {
            return {std::nullopt, "Klikomat: --backend wlroots needs a Wayland session, and WAYLAND_DISPLAY is not set."};
        }
        if (!facts.waylandReached) return {std::nullopt, "Klikomat: cannot connect to the Wayland display " + wayland + "."};
        if (!facts.virtualPointer) {
            return {std::nullopt, "Klikomat: the Wayland compositor at " + wayland + " does not offer the " +
                                      kVirtualPointerProtocol + " protocol that --backend wlroots needs."};
        }
        return {DesktopBackend::Wlroots,
                "--backend wlroots was given, and the compositor at " + wayland + " offers " + kVirtualPointerProtocol + "."};
    }

    if (waylandSession && facts.waylandReached) {
        if (facts.virtualPointer) {
            return {DesktopBackend::Wlroots, "a native Wayland session (" + wayland + ") whose compositor offers " +
                                                 kVirtualPointerProtocol + "."};
        }
        if (facts.remoteDesktopPortal) {
            return {DesktopBackend::Portal,
                    "a native Wayland session (" + wayland + ") with the remote desktop portal."};
        }
        return {std::nullopt, "Klikomat: the Wayland compositor at " + wayland + " offers neither the " +
                                  kVirtualPointerProtocol +
                                  " protocol nor a remote desktop portal that Klikomat can use, so Klikomat cannot "
                                  "move the pointer or press its buttons there."};
    }
    if (waylandSession && facts.x11Display.empty()) {
        return {std::nullopt, "Klikomat: cannot connect to the Wayland display " + wayland + "."};
    }
    if (waylandSession) {
        return {DesktopBackend::X11, "no Wayland compositor answers at " + wayland + ", so the X display DISPLAY=" +
                                         facts.x11Display + " is used through XTest."};
    }
    if (!facts.x11Display.empty()) {
        return {DesktopBackend::X11, "an X11 session (DISPLAY=" + facts.x11Display +
                                         ", no WAYLAND_DISPLAY): clicks go through XTest."};
    }
    return {DesktopBackend::X11, "neither WAYLAND_DISPLAY nor DISPLAY is set; X11 is tried as the default."};
}

std::unique_ptr<DesktopInput> OpenDesktopInput(DesktopBackend backend, PointerSightings* sightings,
                                               const std::function<void(const std::string&)>& showStatus) {
    switch (backend) {
    case DesktopBackend::X11:
        return OpenX11DesktopInput();
    case DesktopBackend::Wlroots:
        return OpenWlrootsDesktopInput(sightings);
    case DesktopBackend::Win32:
        throw DesktopUnavailable("Klikomat: the win32 backend is Windows' own.");
    case DesktopBackend::Portal:
        break;
    }
    return OpenPortalInput(showStatus ? showStatus : [](const std::string&) {});
}

WindowInput::WindowInput() = default;
WindowInput::WindowInput(WindowInput&&) noexcept = default;
WindowInput& WindowInput::operator=(WindowInput&&) noexcept = default;
WindowInput::~WindowInput() = default;

WindowInput OpenWindowInput(DesktopBackend backend, PointerSightings* sightings) {
    WindowInput window;
    if (backend == DesktopBackend::Portal) {
        // The desktop asks its user at the first Start, not before the window.
        DeferredPortalDesktop portal = OpenDeferredPortalDesktop();
        window.input = std::move(portal.input);
        window.permission = std::move(portal.permission);
        window.pointer = std::move(portal.pointer);
    } else {
        window.input = OpenDesktopInput(backend, sightings);
    }
    return window;
}

std::unique_ptr<GlobalStopKey> OpenGlobalStopKey(DesktopBackend backend, const std::string& key,
                                                 std::function<void()> onPressed) {
    if (backend != DesktopBackend::Portal) return nullptr;
    return OpenPortalStopKey(key, std::move(onPressed));
}

std::unique_ptr<DesktopInput> OpenDesktopInput() {
    const BackendChoice choice = ChooseDesktopBackend(ProbeSession(), std::nullopt);
    if (!choice.backend) throw DesktopUnavailable(choice.reason);
    return OpenDesktopInput(*choice.backend);
}

}  // namespace klikomat
