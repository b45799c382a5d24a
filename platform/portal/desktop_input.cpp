#include "platform/portal/desktop_input.h"

#include <glib.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "platform/input/desktop_input.h"
#include "platform/input/linux_buttons.h"
#include "platform/portal/portal_session.h"
#include "platform/wayland/wayland_globals.h"
#include "playback/pointer_operations.h"

namespace klikomat {

namespace {

// The portal takes the kernel's codes for the buttons.
std::int32_t ButtonCodeOf(MouseButton button) {
    return static_cast<std::int32_t>(EvdevButtonOf(button));
}

// The pointer and buttons of a remote-desktop session. The screen is the
// layout of every monitor; a position goes to the monitor that holds it.
class PortalInput final : public DesktopInput, private PointerDevice {
public:
    explicit PortalInput(std::shared_ptr<PortalSession> session)
        : m_session(std::move(session)),
          m_extent(LayoutExtent(m_session->Streams())),
          m_compositor(WaylandGlobals::Connect()),
          m_watch(epoll_create1(EPOLL_CLOEXEC)) {
        Watch(m_session->ClosedDescriptor());
        if (m_compositor) Watch(m_compositor->Descriptor());
    }
    ~PortalInput() override {
        if (m_watch >= 0) close(m_watch);
    }
    PortalInput(const PortalInput&) = delete;
    PortalInput& operator=(const PortalInput&) = delete;

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t) override {
        m_lastSent = std::chrono::steady_clock::now();
        DecodeMouseEvent(flags, dx, dy, data, *this);
    }

    // A pause after an event counts from when the event was sent, not from
    // the portal's reply: the desktop handles the next one about as long
    // after its sending, so a click's hold reaches the target as asked
    // rather than longer by a round trip through the portal.
    void Sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_until(m_lastSent + std::chrono::milliseconds(milliseconds));
    }

    // Where the casts last saw the pointer, or where it was last put since.
    ScreenPoint GetCursorPos() override { return m_session->SeenPointer().value_or(m_placed); }

    ScreenSize GetScreenSize() override { return m_extent; }

    // The desktop is gone when it ends the session, or when its compositor
    // goes (mutter going away leaves the portal's session open): a wait
    // watches both, the session's end and a connection of our own to the
    // compositor, through one descriptor.
    int ConnectionDescriptor() const override { return m_watch; }
    bool DisplayStillThere() override {
        return m_session->Open() && (!m_compositor || m_compositor->DispatchWaiting());
    }

private:
    ScreenSize PointerExtent() override { return m_extent; }

    void MoveTo(ScreenPoint pixel, ScreenSize) override {
        const PortalTarget target = TargetFor(m_session->Streams(), pixel);
        const PortalStream& stream = m_session->Streams()[target.stream];
        m_session->MovePointer(stream, target.x, target.y);
        m_placed = ScreenPoint{stream.position.x + static_cast<std::int32_t>(target.x),
                               stream.position.y + static_cast<std::int32_t>(target.y)};
        m_session->PointerPlaced(m_placed);
    }

    // Relative motion has no use here: the player and the window only place
    // the pointer absolutely.
    void MoveBy(std::int32_t, std::int32_t) override {}

    void Press(MouseButton button) override { m_session->Button(ButtonCodeOf(button), true); }
    void Release(MouseButton button) override { m_session->Button(ButtonCodeOf(button), false); }
    void Scroll(std::int32_t verticalNotches, std::int32_t horizontalNotches) override {
        if (verticalNotches != 0) m_session->ScrollSteps(PortalSession::Axis::Vertical, verticalNotches);
        if (horizontalNotches != 0) m_session->ScrollSteps(PortalSession::Axis::Horizontal, horizontalNotches);
    }

    void Watch(int descriptor) {
        epoll_event readable{};
        readable.events = EPOLLIN;
        readable.data.fd = descriptor;
        if (m_watch >= 0 && descriptor >= 0) epoll_ctl(m_watch, EPOLL_CTL_ADD, descriptor, &readable);
    }

    std::shared_ptr<PortalSession> m_session;
    ScreenSize m_extent;
    ScreenPoint m_placed;
    std::chrono::steady_clock::time_point m_lastSent;
    std::unique_ptr<WaylandGlobals> m_compositor;  // where WAYLAND_DISPLAY names one
    int m_watch;
};

// A message for the terminal ("Klikomat: the desktop ...") as a message box,
// whose caption already names Klikomat, says it ("The desktop ...").
std::string AsBoxText(std::string text) {
    constexpr std::string_view prefix = "Klikomat: ";
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The session of a deferred desktop once the user allowed it; handed to the
// UI thread, which alone reads it.
struct DeferredState {
    PortalDesktop desktop;
    bool asking = false;
    std::function<void()> watcher;  // a Watch made before the session
};

class DeferredInput final : public MouseInput {
public:
    explicit DeferredInput(std::shared_ptr<DeferredState> state) : m_state(std::move(state)) {}

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t extraInfo) override {
        if (m_state->desktop.input) m_state->desktop.input->mouse_event(flags, dx, dy, data, extraInfo);
    }
    void Sleep(std::uint32_t milliseconds) override {
        if (m_state->desktop.input) {
            m_state->desktop.input->Sleep(milliseconds);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        }
    }
    ScreenPoint GetCursorPos() override {
        return m_state->desktop.input ? m_state->desktop.input->GetCursorPos() : ScreenPoint{};
    }
    ScreenPoint PointerNow() override {
        return m_state->desktop.input ? m_state->desktop.input->PointerNow() : ScreenPoint{};
    }
    ScreenSize GetScreenSize() override {
        return m_state->desktop.input ? m_state->desktop.input->GetScreenSize() : ScreenSize{};
    }

private:
    std::shared_ptr<DeferredState> m_state;
};

class DeferredTracker final : public PointerTracker {
public:
    explicit DeferredTracker(std::shared_ptr<DeferredState> state) : m_state(std::move(state)) {}

    void Watch(std::function<void()> onMoved) override {
        if (m_state->desktop.pointer) {
            m_state->desktop.pointer->Watch(std::move(onMoved));
        } else {
            m_state->watcher = std::move(onMoved);
        }
    }
    std::optional<ScreenPoint> Position() override {
        return m_state->desktop.pointer ? m_state->desktop.pointer->Position() : std::nullopt;
    }

private:
    std::shared_ptr<DeferredState> m_state;
};

class DeferredPermission final : public PointerPermission {
public:
    explicit DeferredPermission(std::shared_ptr<DeferredState> state) : m_state(std::move(state)) {}

    bool Granted() const override { return m_state->desktop.input != nullptr; }

    void Ask(std::function<void()> asking, std::function<void(const std::optional<std::string>&)> done) override {
        if (Granted() || m_state->asking) return;
        m_state->asking = true;
        // The user may take their time: the session opens on a thread of its
        // own and its outcome comes back through the UI thread's main loop,
        // after the word that the desktop asks, where it does.
        SignalsBlockedHere blocked;
        std::thread([state = m_state, asking = std::move(asking), done = std::move(done)]() mutable {
            struct Outcome {
                std::shared_ptr<DeferredState> state;
                std::function<void(const std::optional<std::string>&)> done;
                PortalDesktop desktop;
                std::optional<std::string> refusal;
            };
            auto* outcome = new Outcome{std::move(state), std::move(done), {}, std::nullopt};
            try {
                outcome->desktop = OpenPortalDesktop([&asking](const std::string&) {
                    PostToUiThread(
                        [](gpointer data) -> gboolean {
                            (*static_cast<std::function<void()>*>(data))();
                            return G_SOURCE_REMOVE;
                        },
                        new std::function<void()>(asking),
                        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
                });
            } catch (const DesktopUnavailable& error) {
                outcome->refusal = AsBoxText(error.what());
            }
            PostToUiThread(
                [](gpointer data) -> gboolean {
                    auto& o = *static_cast<Outcome*>(data);
                    o.state->asking = false;
                    if (!o.refusal) {
                        o.state->desktop = std::move(o.desktop);
                        if (o.state->watcher) o.state->desktop.pointer->Watch(std::move(o.state->watcher));
                    }
                    o.done(o.refusal);
                    return G_SOURCE_REMOVE;
                },
                outcome, [](gpointer data) { delete static_cast<Outcome*>(data); });
        }).detach();
    }

private:
    std::shared_ptr<DeferredState> m_state;
};

}  // namespace

std::optional<std::uint32_t> PortalRemoteDesktopVersion() {
    try {
        PortalConnection portal;
        return portal.Version("org.freedesktop.portal.RemoteDesktop");
    } catch (const PortalError&) {
        return std::nullopt;
    }
}

PortalDesktop OpenPortalDesktop(const std::function<void(const std::string&)>& showStatus) {
    auto session = std::make_shared<PortalSession>(showStatus);
    PortalDesktop desktop;
    desktop.input = std::make_unique<PortalInput>(session);
    desktop.pointer = MakePortalPointerTracker(session);
    return desktop;
}

DeferredPortalDesktop OpenDeferredPortalDesktop() {
    auto state = std::make_shared<DeferredState>();
    return {std::make_unique<DeferredInput>(state), std::make_unique<DeferredTracker>(state),
            std::make_unique<DeferredPermission>(state)};
}

std::unique_ptr<DesktopInput> OpenPortalInput(const std::function<void(const std::string&)>& showStatus) {
    return std::make_unique<PortalInput>(std::make_shared<PortalSession>(showStatus));
}

}  // namespace klikomat
