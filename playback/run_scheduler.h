#pragma once

#include "model/event_program.h"
#include "playback/mouse_input.h"
#include "playback/run_view.h"
#include "playback/variation.h"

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
    // seed: the random source of the events' variation.
    RunScheduler(EventProgram& program, RunView& view, MouseInput& input,
                 std::uint64_t seed = Variation::FreshSeed())
        : m_program(program), m_view(view), m_input(input), m_variation(seed) {}

    // The Start button. Refuses (with a message, changing nothing) when no event
    // is enabled or an enabled event waits 0 seconds; returns whether it started.
    // A run with a number of rounds counts them from here.
    bool StartRun();
    // The Stop button, and the give-up bound. Harmless when idle.
    void StopRun();
    // Every tick of the timer: shows the cursor position and, during a run,
    // executes at most one event.
    void OnTick();
    // The tick's first part: the cursor position into cursorX and cursorY, and
    // shown. A window that hears of a move between ticks shows it with this.
    void ShowCursorPosition();
    void RunNextEvent(int n);
    void FollowTheScreen();

    // A run paused keeps its place and plays nothing until resumed; both
    // say whether anything changed, and are harmless when idle. A pause
    // that comes in the middle of an event's burst (from a wait inside it)
    // gives that event again at the resume, its burst from the start and then
    // its wait; the input's owner lets go of what the cut burst held. A pause
    // in the wait after a burst resumes with the next event. Either way the
    // resume plays at once, however long the wait was.
    bool PauseRun();
    // A pause for an input whose bursts play out after RunNextEvent has
    // returned (the window's steps), coming while the last event's burst still
    // plays: its owner ends the burst, and that event plays again at the
    // resume, counted once, as with a pause inside the burst.
    bool PauseRunCuttingBurst();
    bool ResumeRun();
    bool Paused() const { return m_paused; }

private:
    EventProgram& m_program;
    RunView& m_view;
    MouseInput& m_input;
    Variation m_variation;
    // Times the run has wrapped back to its first event since Start.
    std::int64_t m_roundsDone = 0;
    bool m_paused = false;
    // The event whose burst is being performed, 0 outside a burst.
    int m_performing = 0;
    bool m_pausedInBurst = false;
    // The event RunNextEvent last played, and whether playing it ended a round.
    int m_lastPlayed = 0;
    bool m_lastEndedRound = false;
};



}  // namespace klikomat
