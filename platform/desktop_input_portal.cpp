#include "platform/desktop_input_portal.h"

#include <chrono>
#include <thread>

#include "platform/desktop_input.h"
#include "platform/portal_session.h"
#include "playback/mouse_action.h"

namespace klikomat {

namespace {

// The kernel's codes for the buttons, which the portal takes.
constexpr std::int32_t kLeftButtonCode = 0x110;   // BTN_LEFT
constexpr std::int32_t kRightButtonCode = 0x111;  // BTN_RIGHT

// The pointer and buttons of a remote-desktop session. The screen is the
// layout of every monitor; a position goes to the monitor that holds it.
class PortalInput final : public MouseInput {
public:
    explicit PortalInput(std::shared_ptr<PortalSession> session)
        : m_session(std::move(session)), m_extent(LayoutExtent(m_session->Streams())) {}

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t, std::uintptr_t) override {
        if ((flags & kMouseMoveAbsolute) == kMouseMoveAbsolute) {
            const ScreenPoint pixel{AbsoluteToPixel(dx, m_extent.width), AbsoluteToPixel(dy, m_extent.height)};
            const PortalTarget target = TargetFor(m_session->Streams(), pixel);
            const PortalStream& stream = m_session->Streams()[target.stream];
            m_session->MovePointer(stream, target.x, target.y);
            m_placed = ScreenPoint{stream.position.x + static_cast<std::int32_t>(target.x),
                                   stream.position.y + static_cast<std::int32_t>(target.y)};
        }
        // Relative motion has no use here: the player and the window only
        // place the pointer absolutely. Buttons act at the pointer, in the
        // order of their flag bits.
        if (flags & kMouseLeftDown) m_session->Button(kLeftButtonCode, true);
        if (flags & kMouseLeftUp) m_session->Button(kLeftButtonCode, false);
        if (flags & kMouseRightDown) m_session->Button(kRightButtonCode, true);
        if (flags & kMouseRightUp) m_session->Button(kRightButtonCode, false);
    }

    void Sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // Where the casts last saw the pointer, else where it was last put.
    ScreenPoint GetCursorPos() override { return m_session->SeenPointer().value_or(m_placed); }

    ScreenSize GetScreenSize() override { return m_extent; }

private:
    std::shared_ptr<PortalSession> m_session;
    ScreenSize m_extent;
    ScreenPoint m_placed;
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

std::unique_ptr<MouseInput> OpenPortalInput(const std::function<void(const std::string&)>& showStatus) {
    return std::make_unique<PortalInput>(std::make_shared<PortalSession>(showStatus));
}

}  // namespace klikomat
