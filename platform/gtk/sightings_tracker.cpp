#include <gtk/gtk.h>

#include "platform/input/pointer_sightings.h"
#include "platform/window/window_desktop.h"

namespace klikomat {

namespace {

// The pointer on Wayland, as far as Klikomat sees it: where the input put it,
// or over the teaching surfaces. Over the window itself it is somewhere
// unknown, since a Wayland window does not learn its own place: any pointer
// event there makes the last sighting stale.
class SightingsPointerTracker final : public PointerTracker {
public:
    explicit SightingsPointerTracker(PointerSightings& sightings) : m_sightings(sightings) {
        for (const char* signal : {"enter-notify-event", "motion-notify-event"}) {
            const guint id = g_signal_lookup(signal, GTK_TYPE_WIDGET);
            m_hooks.push_back({id, g_signal_add_emission_hook(id, 0, &OnWindowPointer, this, nullptr)});
        }
    }
    ~SightingsPointerTracker() override {
        for (const auto& [signal, hook] : m_hooks) g_signal_remove_emission_hook(signal, hook);
        m_sightings.OnChange(nullptr);
    }
    SightingsPointerTracker(const SightingsPointerTracker&) = delete;
    SightingsPointerTracker& operator=(const SightingsPointerTracker&) = delete;

    void Watch(std::function<void()> onMoved) override { m_sightings.OnChange(std::move(onMoved)); }
    std::optional<ScreenPoint> Position() override { return m_sightings.Position(); }

private:
    static gboolean OnWindowPointer(GSignalInvocationHint*, guint, const GValue*, gpointer data) {
        static_cast<SightingsPointerTracker*>(data)->m_sightings.Lost();
        return TRUE;  // stay hooked
    }

    PointerSightings& m_sightings;
    std::vector<std::pair<guint, gulong>> m_hooks;
};

}  // namespace

std::unique_ptr<PointerTracker> OpenSightingsPointerTracker(PointerSightings& sightings) {
    return std::make_unique<SightingsPointerTracker>(sightings);
}

}  // namespace klikomat
