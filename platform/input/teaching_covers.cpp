/*
 * Teaches a position through covers that are made when teaching begins. A watch on the covers'
 * descriptor calls OnReady, which dispatches until the outcome is no longer Waiting and then
 * queues Finish. Finish takes the covers down and calls one of the two callbacks, while Cancel
 * takes down the same state and calls neither.
 */
#include "platform/input/teaching_covers.h"

#include <utility>

#include "platform/system/descriptor_watch.h"

namespace klikomat {

namespace {

class CoversPositionTeacher final : public PositionTeacher {
public:
    explicit CoversPositionTeacher(CoversMaker makeCovers) : m_makeCovers(std::move(makeCovers)) {}

    bool Begin(Taught onTaught, Cancelled onCancelled) override {
        m_onTaught = std::move(onTaught);
        m_onCancelled = std::move(onCancelled);
        // With covers already up, a second Begin only swaps the callbacks; the covers and their
        // watch stay.
        if (m_covers) return true;
        m_covers = m_makeCovers();
        if (!m_covers) return false;
        m_watch = std::make_unique<DescriptorWatch>(m_covers->Descriptor(), [this] { OnReady(); });
        return true;
    }

    // The covers hold the keyboard as well: nothing can ask to let go while
    // they are up, short of giving up.
    void LetGo() override { Cancel(); }

    void Cancel() override {
        End();
        m_onTaught = nullptr;
        m_onCancelled = nullptr;
    }

private:
    void OnReady() {
        // The watch can fire again before the queued Finish has run; without this check a second
        // Finish would be queued.
        if (m_finishing || !m_covers) return;
        const TeachingCovers::Outcome outcome = m_covers->Dispatch();
        if (outcome == TeachingCovers::Outcome::Waiting) return;
        // Torn down after this callback has returned, not from inside it.
        m_finishing = true;
        RunSoon(m_alive, [this, outcome] { Finish(outcome); });
    }

    void Finish(TeachingCovers::Outcome outcome) {
        // Read before End, which destroys the covers that know the position.
        const ScreenPoint taught = m_covers ? m_covers->Taught() : ScreenPoint{};
        End();
        // Moved to locals and cleared first, so that a callback which calls Begin again does not
        // have its new callbacks wiped afterwards.
        const Taught onTaught = std::move(m_onTaught);
        const Cancelled onCancelled = std::move(m_onCancelled);
        m_onTaught = nullptr;
        m_onCancelled = nullptr;
        if (outcome == TeachingCovers::Outcome::Taught) {
            if (onTaught) onTaught(taught);
        } else if (onCancelled) {
            onCancelled();
        }
    }

    void End() {
        // The watch goes before the covers, because it was set up on their descriptor.
        m_watch.reset();
        m_covers.reset();
        m_finishing = false;
    }

    CoversMaker m_makeCovers;
    std::unique_ptr<TeachingCovers> m_covers;
    std::unique_ptr<DescriptorWatch> m_watch;
    Taught m_onTaught;
    Cancelled m_onCancelled;
    bool m_finishing = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<PositionTeacher> OpenCoversPositionTeacher(CoversMaker makeCovers) {
    return std::make_unique<CoversPositionTeacher>(std::move(makeCovers));
}

}  // namespace klikomat
