#include "platform/window/window_desktop.h"

#include "platform/input/pointer_sightings.h"

// The window's teacher and position box, as the backend's window row has them.

namespace klikomat {

std::unique_ptr<PositionTeacher> OpenPositionTeacher(const WindowDesktop& desktop, wxWindow* surface) {
    const WindowRow* row = FindWindowRow(desktop.backend);
    if (row != nullptr && row->openTeacher != nullptr) return row->openTeacher(surface);
    if (row != nullptr && !row->covers.empty()) {
        return OpenCoversPositionTeacher(
            [covers = row->covers, sightings = desktop.sightings]() -> std::unique_ptr<TeachingCovers> {
                for (const CoversOpener show : covers) {
                    if (auto shown = show(sightings)) return shown;
                }
                return nullptr;
            });
    }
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

// The backend's tracker, and before it the teaching covers' sightings while
// they see the pointer: the covers know it over them even before the first
// Start, when there is no cast to tell, and whatever a cast makes of a
// pointer over Xwayland's cover.
class CoveredTracker final : public PointerTracker {
public:
    CoveredTracker(std::unique_ptr<PointerTracker> tracker, PointerSightings& sightings)
        : m_tracker(std::move(tracker)), m_sightings(sightings) {}
    ~CoveredTracker() override { m_sightings.OnChange(nullptr); }
    CoveredTracker(const CoveredTracker&) = delete;
    CoveredTracker& operator=(const CoveredTracker&) = delete;

    void Watch(std::function<void()> onMoved) override {
        m_sightings.OnChange(onMoved);
        m_tracker->Watch(std::move(onMoved));
    }
    std::optional<ScreenPoint> Position() override {
        if (const auto seen = m_sightings.Position()) return seen;
        return m_tracker->Position();
    }

private:
    std::unique_ptr<PointerTracker> m_tracker;
    PointerSightings& m_sightings;
};

}  // namespace

std::unique_ptr<PointerTracker> OpenPointerTracker(const WindowDesktop& desktop) {
    if (desktop.pointer != nullptr) {
        auto borrowed = std::make_unique<BorrowedTracker>(*desktop.pointer);
        if (desktop.sightings == nullptr) return borrowed;
        return std::make_unique<CoveredTracker>(std::move(borrowed), *desktop.sightings);
    }
    const WindowRow* row = FindWindowRow(desktop.backend);
    if (row == nullptr || row->openTracker == nullptr) return nullptr;
    return row->openTracker(desktop.sightings);
}

bool FollowsPointerItself(DesktopBackend backend) {
    const WindowRow* row = FindWindowRow(backend);
    return row != nullptr && row->readsSightings;
}

}  // namespace klikomat
