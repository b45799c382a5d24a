#include "ui/widgets/tick_timer.h"

#include <algorithm>

#include <wx/timer.h>

#include "playback/run_scheduler.h"

namespace klikomat {

class TickTimer::Alarm final : public wxTimer {
public:
    explicit Alarm(TickTimer& owner) : m_owner(owner) {}
    void Notify() override { m_owner.OnAlarm(); }

private:
    TickTimer& m_owner;
};

TickTimer::TickTimer(std::function<void()> onTick)
    : m_onTick(std::move(onTick)), m_clock(kIdleTickMs), m_alarm(std::make_unique<Alarm>(*this)) {}

TickTimer::~TickTimer() = default;

void TickTimer::Arm(std::uint32_t milliseconds) {
    m_clock.Arm(milliseconds);
    m_held = false;
    Schedule();
}

void TickTimer::Hold() {
    m_held = true;
    m_alarm->Stop();
}

void TickTimer::Wake() {
    if (!m_held) return;
    m_held = false;
    m_clock.SkipMissed(MonotonicTimer::Clock::now());
    Schedule();
}

void TickTimer::Schedule() {
    if (m_held) return;
    using namespace std::chrono;
    // The toolkit counts whole milliseconds: rounded up, a tick is never early.
    const auto left = ceil<milliseconds>(m_clock.Due() - MonotonicTimer::Clock::now()).count();
    m_alarm->StartOnce(static_cast<int>(std::clamp<long long>(left, 1, 0x7FFFFFFF)));
}

void TickTimer::OnAlarm() {
    const auto now = MonotonicTimer::Clock::now();
    if (now < m_clock.Due()) {
        Schedule();
        return;
    }
    m_clock.TakeTick(now);
    // Set before the handler runs: a message box opened by it lets the ticks go on.
    Schedule();
    m_onTick();
    m_clock.EndTick();
}

}  // namespace klikomat
