#pragma once

#include "model/event_program.h"
#include "playback/mouse_input.h"
#include "playback/run_view.h"

namespace klikomat {

constexpr int kTimerId = 1;
constexpr std::uint32_t kIdleTickMs = 30;
// A tick gives up (and stops the run) at the 102nd slot it examines.
constexpr int kMaxSlotsPerTick = 101;

inline constexpr char kNoEventsEnabledText[] = "No events are enabled!";
inline constexpr char kZeroWaitText[] =
    "One or more enabled events have a delay of 0 seconds.\r\nPlease either disable the Event or change the delay.";
inline constexpr char kStoppedStatusText[] = "Event Execution Stopped";
inline constexpr char kExecutingStatusPrefix[] = "Executing event: ";

// The timed loop over the event table. It keeps no state of its own: the run
// lives in the program's stopped, firstEvent and nextEvent fields.
class RunScheduler {
public:
    RunScheduler(EventProgram& program, RunView& view, MouseInput& input)
        : m_program(program), m_view(view), m_input(input) {}

    // The Start button. Refuses (with a message, changing nothing) when no event
    // is enabled or an enabled event waits 0 seconds; returns whether it started.
    bool StartRun();
    // The Stop button, and the give-up bound. Harmless when idle.
    void StopRun();
    // Every tick of the timer: shows the cursor position and, during a run,
    // executes at most one event.
    void OnTick();
    void RunNextEvent(int n);

private:
    EventProgram& m_program;
    RunView& m_view;
    MouseInput& m_input;
};

}  // namespace klikomat
