#include "platform/window/window_desktop.h"

#include "platform/backend_table.h"
#include "platform/input/pointer_sightings.h"
#include "platform/input/teaching_covers.h"

// The window's teacher and position box, of the kinds the backend's row names.

namespace klikomat {

std::unique_ptr<PositionTeacher> OpenPositionTeacher([[maybe_unused]] const WindowDesktop& desktop, wxWindow* surface) {
#ifdef _WIN32
    if (FindBackendRow(desktop.backend)->teacher == PositionTeaching::Cover) {
        return OpenWin32CoverPositionTeacher(surface);
    }
#else
    if (FindBackendRow(desktop.backend)->teacher == PositionTeaching::Overlay) {
        // Covers the desktop stays visible through, where they can be had.
        return OpenCoversPositionTeacher([sightings = desktop.sightings]() -> std::unique_ptr<TeachingCovers> {
            if (auto covers = ShowWaylandCovers(sightings, WaylandCoverShell::LayerShell)) return covers;
            if (auto cover = ShowXCover(sightings)) return cover;
            return ShowWaylandCovers(sightings, WaylandCoverShell::FullScreenWindow);
        });
    }
#endif
    return OpenGrabPositionTeacher(surface);
}

namespace {

// The backend's tracker, which the application object keeps.
class BorrowedTracker final : public PointerTracker {
public:
    explicit BorrowedTracker(PointerTracker& tracker) : m_tracker(tracker) {}
    // The tracker outlives the window: it must not call a window that is gone.
    ~BorrowedTracker() override { m_tracker.Watch(nullptr); }
    void Watch(std::function<void()> onMoved) override { m_tracker.Watch(std::move(onMoved)); }
    std::optional<ScreenPoint> Position() override { return m_tracker.Position(); }

private:
    PointerTracker& m_tracker;
};

}  // namespace

std::unique_ptr<PointerTracker> OpenPointerTracker(const WindowDesktop& desktop) {
    if (desktop.pointer != nullptr) return std::make_unique<BorrowedTracker>(*desktop.pointer);
#ifndef _WIN32
    switch (FindBackendRow(desktop.backend)->pointer) {
    case PointerFollowing::RawMotion:
        return OpenX11PointerTracker();
    case PointerFollowing::Sightings:
        if (desktop.sightings != nullptr) return OpenSightingsPointerTracker(*desktop.sightings);
        break;
    case PointerFollowing::CursorQuery:
    case PointerFollowing::BackendTracker:
        break;
    }
#endif
    return nullptr;
}

}  // namespace klikomat
