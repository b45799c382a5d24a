#include "ui/widgets/tick_timer.h"

#include <algorithm>
#include <utility>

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

TickTimer::TickTimer(std::function<void()> onTick, SteppedInput& steps)
    : m_onTick(std::move(onTick)), m_steps(steps), m_clock(kIdleTickMs), m_alarm(std::make_unique<Alarm>(*this)) {}

TickTimer::~TickTimer() = default;

void TickTimer::Arm(std::uint32_t milliseconds) {
    m_clock.Arm(milliseconds);
    m_held = false;
    Schedule();
}

void TickTimer::Hold() {
    m_held = true;
    if (!m_steps.Playing()) m_alarm->Stop();
}

void TickTimer::Wake() {
    if (!m_held) return;
    m_held = false;
    m_clock.SkipMissed(MonotonicTimer::Clock::now());
    Schedule();
}

void TickTimer::AfterBurst(std::function<void()> then) {
    m_afterBurst = std::move(then);
    if (!m_steps.Playing()) AfterSteps();
}

void TickTimer::StopBurst() {
    m_steps.Stop();
    AfterSteps();
    Schedule();
}

void TickTimer::AfterSteps() {
    if (auto then = std::exchange(m_afterBurst, {})) then();
}

// The burst's next step comes first; the tick waits for the last one.
void TickTimer::Schedule() {
    const auto now = MonotonicTimer::Clock::now();
    const std::optional<MonotonicTimer::Clock::time_point> step = m_steps.NextDue();
    if (!step && m_held) return;
    const auto left = WholeMillisecondsUntil(step.value_or(m_clock.Due()), now);
    m_alarm->StartOnce(static_cast<int>(std::min<std::int64_t>(left, 0x7FFFFFFF)));
}

void TickTimer::OnAlarm() {
    const auto now = MonotonicTimer::Clock::now();
    if (m_steps.Playing()) {
        m_steps.PlayDue(now);
        if (!m_steps.Playing()) AfterSteps();
        Schedule();
        return;
    }
    if (m_held) return;
    if (now < m_clock.Due()) {
        Schedule();
        return;
    }
    m_clock.TakeTick(now);
    // Set before the handler runs: a message box opened by it lets the ticks go on.
    Schedule();
    m_onTick();
    m_clock.EndTick();
    // The burst the tick began, if it paused, plays out from here.
    Schedule();
}

}  // namespace klikomat
