#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/input/held_buttons.h"
#include "platform/system/monotonic_timer.h"
#include "playback/mouse_input.h"

namespace klikomat {

// The desktop as the window's bursts drive it, so that the UI thread never
// sleeps. The calls a burst makes before its first pause go out at once; the
// rest are kept as steps at the times the pauses give, counted from the
// burst's first pause, and the window's timer sends them (PlayDue) while the
// toolkit's loop goes on. Stop is the player's rule: the pauses end at once,
// and of what is left only the releases of the buttons held go out.
class SteppedInput final : public MouseInput {
public:
    using Clock = MonotonicTimer::Clock;

    explicit SteppedInput(MouseInput& desktop, std::function<Clock::time_point()> now = [] { return Clock::now(); })
        : m_desktop(desktop), m_now(std::move(now)) {}

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t extraInfo) override;
    // Keeps the calls that follow for this much later; returns at once.
    void Sleep(std::uint32_t milliseconds) override;
    ScreenPoint GetCursorPos() override { return m_desktop.GetCursorPos(); }
    ScreenPoint PointerNow() override { return m_desktop.PointerNow(); }
    ScreenSize GetScreenSize() override { return m_desktop.GetScreenSize(); }

    // Whether a burst is still playing out: a step is kept, or its last pause
    // has not yet run out.
    bool Playing() const { return m_at.has_value(); }
    // When the next step (or the end of the last pause) falls due; nothing
    // once the burst has played out.
    std::optional<Clock::time_point> NextDue() const;
    // Sends the steps that have fallen due by now.
    void PlayDue(Clock::time_point now);
    // Ends the burst at once: releases what it holds, drops the rest.
    void Stop();

private:
    struct Step {
        Clock::time_point at;
        std::uint32_t flags;
        std::int32_t dx, dy, data;
        std::uintptr_t extraInfo;
    };
    void Send(const Step& step);

    MouseInput& m_desktop;
    std::function<Clock::time_point()> m_now;
    std::deque<Step> m_steps;
    // Where the burst's clock stands: the time of the next call it makes.
    std::optional<Clock::time_point> m_at;
    HeldButtons m_held;
};

}  // namespace klikomat
