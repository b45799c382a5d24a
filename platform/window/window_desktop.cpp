#include "platform/window/window_desktop.h"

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

}  // namespace

std::unique_ptr<PointerTracker> OpenPointerTracker(const WindowDesktop& desktop) {
    if (desktop.pointer != nullptr) return std::make_unique<BorrowedTracker>(*desktop.pointer);
    const WindowRow* row = FindWindowRow(desktop.backend);
    if (row == nullptr || row->openTracker == nullptr) return nullptr;
    return row->openTracker(desktop.sightings);
}

bool FollowsPointerItself(DesktopBackend backend) {
    const WindowRow* row = FindWindowRow(backend);
    return row != nullptr && row->readsSightings;
}

}  // namespace klikomat
