#pragma once

// One remote-desktop session of the desktop portal: the pointer device and a
// screen cast of every monitor, opened once and kept until the process ends.
// Shared by the portal's input, its pointer tracker and nothing else.

#include <atomic>
#include <mutex>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/pointer_tracker.h"
#include "platform/portal/desktop_quirks.h"
#include "platform/portal/ei_pointer.h"
#include "platform/portal/portal_connection.h"
#include "playback/mouse_input.h"

namespace klikomat {

// One monitor's screen cast, placed in the desktop's layout.
struct PortalStream {
    std::uint32_t node = 0;  // the PipeWire node that carries it
    ScreenPoint position;    // top-left corner in layout coordinates
    ScreenSize size;         // in layout coordinates, as pointer motion takes them
};

// An eventfd of its own, closed with its owner.
class ClosedSignal {
public:
    ClosedSignal();
    ~ClosedSignal();
    ClosedSignal(const ClosedSignal&) = delete;
    ClosedSignal& operator=(const ClosedSignal&) = delete;
    int get() const { return m_descriptor; }
    void Raise() const;

private:
    int m_descriptor = -1;
};

class PortalSession {
public:
    // Asks the desktop for the pointer and the monitors and waits until the
    // user has answered; showStatus hears about the wait before it starts,
    // where the desktop shows its question. A kept restore token the desktop
    // refuses is removed, and the desktop asks again.
    // Throws DesktopUnavailable with the user's message when there is no
    // portal, the user refuses, or the pointer is not granted.
    explicit PortalSession(const std::function<void(const std::string&)>& showStatus);
    ~PortalSession();
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    const std::vector<PortalStream>& Streams() const { return m_streams; }
    // Whether the casts carry the pointer's position beside their pictures.
    bool CursorMetadata() const { return m_cursorMetadata; }
    // False once the desktop has ended the session (the user stopped sharing).
    bool Open() const { return !m_closed; }
    // Turns readable when the desktop ends the session, for a wait to watch.
    int ClosedDescriptor() const { return m_closedSignal.get(); }

    // Pointer motion to a pixel of one stream, and buttons by Linux code:
    // through the session's input stream where the desktop gave one, else
    // through the portal's Notify* calls. Ignored once the session is closed.
    void MovePointer(const PortalStream& stream, double x, double y);
    void Button(std::int32_t linuxCode, bool pressed);
    // Wheel notches on one axis: down and right are positive.
    enum class Axis : std::uint32_t { Vertical = 0, Horizontal = 1 };
    void ScrollSteps(Axis axis, std::int32_t steps);

    // Where the pointer was last seen, in layout coordinates: by the screen
    // casts, or placed there by us since; nothing until then.
    void SetSeenPointer(std::optional<ScreenPoint> position);
    std::optional<ScreenPoint> SeenPointer() const;
    // We put the pointer there: it is seen there until a cast says otherwise
    // (KWin reports the pointer only when it moves, so a move made before its
    // cast was read is never reported), and the watcher set here hears of it.
    void PointerPlaced(ScreenPoint position);
    void OnPointerPlaced(std::function<void()> placed) { m_onPlaced = std::move(placed); }

    // A new connection to the PipeWire daemon that carries the streams; the
    // caller owns the descriptor. -1 when the portal does not give one.
    int OpenPipeWireRemote();

private:
    void Notify(const char* method, GVariant* parameters);
    // The desktop's input stream, where it offers one and libei is there.
    void ConnectInputStream();

    // Made before the connection whose thread raises it, gone after it.
    ClosedSignal m_closedSignal;
    PortalConnection m_portal;
    std::string m_handle;
    PortalQuirks m_quirks;
    std::vector<PortalStream> m_streams;
    bool m_cursorMetadata = false;
    std::atomic<bool> m_closed{false};
    unsigned m_closedSubscription = 0;
    mutable std::mutex m_seenMutex;
    std::optional<ScreenPoint> m_seen;
    std::function<void()> m_onPlaced;
    std::unique_ptr<EiPointer> m_ei;
};

// Where a pixel of the layout goes: the stream of the monitor that holds it
// and the pixel within that stream. A pixel outside every monitor goes to the
// nearest pixel of the nearest monitor, as a real pointer stops at the edge.
struct PortalTarget {
    std::size_t stream = 0;
    double x = 0;
    double y = 0;
};
PortalTarget TargetFor(const std::vector<PortalStream>& streams, ScreenPoint pixel);

// The layout's extent from its origin: the right and bottom edges of the
// furthest monitors.
ScreenSize LayoutExtent(const std::vector<PortalStream>& streams);

// Where the portal's restore token is kept: XDG_STATE_HOME/klikomat/, with
// XDG_STATE_HOME defaulting to ~/.local/state.
std::filesystem::path PortalRestoreTokenFile();
// The token kept there, if any; saving replaces it whole, readable by the
// user alone.
std::optional<std::string> ReadRestoreToken();
void SaveRestoreToken(const std::string& token);

// The pointer as the session's screen casts report it; PipeWire is reached
// only once the tracker is first asked.
std::unique_ptr<PointerTracker> MakePortalPointerTracker(std::shared_ptr<PortalSession> session);

}  // namespace klikomat
