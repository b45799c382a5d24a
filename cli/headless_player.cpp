#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "cli/entry_points.h"
#include "cli/headless_commands.h"
#include "platform/desktop_backend.h"
#include "platform/input/desktop_input.h"
#include "platform/system/monotonic_timer.h"
#include "platform/input/paced_input.h"
#include "platform/keys/run_keys.h"
#include "platform/system/stop_requests.h"
#include "platform/system/stop_signals.h"
#include "platform/input/stoppable_input.h"
#include "playback/run_scheduler.h"

namespace klikomat {

namespace {

// A message box's text as the error stream's lines, each led by the
// program's name as every other line there is; CR LF breaks become newlines.
std::string AsLines(const std::string& text) {
    std::string lines = "Klikomat: ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines += text[i];
        if (text[i] == '\n' && i + 1 < text.size()) lines += "Klikomat: ";
    }
    return lines;
}

// The window of a run played from a terminal: statuses are printed one per
// line as they come, messages go to the error stream, the editor is absent.
class TerminalRunView final : public RunView {
public:
    TerminalRunView(EventProgram& program, MonotonicTimer& timer, std::ostream& out, std::ostream& err)
        : m_program(program), m_timer(timer), m_out(out), m_err(err) {}

    void ShowCursorPosition(const std::string&) override {}
    void ShowStatus(const std::string& text) override { m_out << text << std::endl; }
    void ShowEvent(int n) override { m_program.SelectEvent(n); }
    void SetEditingEnabled(bool) override {}
    void ShowMessage(const std::string& text) override { m_err << AsLines(text) << std::endl; }
    void ArmTimer(std::uint32_t milliseconds) override { m_timer.Arm(milliseconds); }

private:
    EventProgram& m_program;
    MonotonicTimer& m_timer;
    std::ostream& m_out;
    std::ostream& m_err;
};

}  // namespace

int RunPlayer(const CommandLine& line, std::ostream& out, std::ostream& err, const SessionFacts* known) {
    EventProgram& program = TheEventProgram();
    if (!LoadIntoResetProgram(line.file, program, err)) return kExitFailure;
    ApplyOverrides(line.overrides, program);

    const std::optional<DesktopBackend> backend = ChooseBackend(line, err, known);
    if (!backend) return kExitFailure;
    std::unique_ptr<DesktopInput> desktop;
    try {
        // A desktop that asks the user first says so, as a status line.
        desktop = OpenDesktopInput(*backend, nullptr, [&out](const std::string& text) { out << text << std::endl; });
    } catch (const DesktopUnavailable& error) {
        err << error.what() << '\n';
        return kExitFailure;
    }
    const ScreenSize screen = desktop->GetScreenSize();
    program.screenWidth = screen.width;
    program.screenHeight = screen.height;

    StopSignals signals;
    // Klikomat --stop arrives as one more stop signal.
    StopRequestsAsSignal stopRequests;
    if (!stopRequests.Problem().empty()) err << stopRequests.Problem() << std::endl;
    // Waits of up to a day: the display going away must end them at once.
    signals.WatchConnection(desktop->ConnectionDescriptor(), [&desktop] { return desktop->DisplayStillThere(); });
    StoppableInput input(*desktop, signals);
    // Idling as the window does before Start: the first event comes at the first tick.
    MonotonicTimer timer(kIdleTickMs);
    PacedInput pacedInput(input, timer);
    TerminalRunView view(program, timer, out, err);
    RunScheduler scheduler(program, view, pacedInput, line.overrides.seed.value_or(Variation::FreshSeed()));
    if (!scheduler.StartRun()) return kExitFailure;
    // A run with a duration ends at its time even in the middle of a wait;
    // the time paused does not count.
    using Clock = MonotonicTimer::Clock;
    std::optional<Clock::duration> duration;
    if (program.extensions.durationMs > 0) duration = std::chrono::milliseconds(program.extensions.durationMs);
    std::optional<Clock::time_point> end;
    std::optional<Clock::duration> timeLeft = duration;  // while paused
    const auto followTimeLeft = [&](bool paused) {
        if (paused && end) {
            timeLeft = std::max(Clock::duration::zero(), *end - Clock::now());
            end.reset();
        } else if (!paused && timeLeft) {
            end = Clock::now() + *timeLeft;
            timeLeft.reset();
        }
    };

    // The stop key ends the waits as a stop signal does, where the backend
    // has one; the process's end lets go of it. A start/stop or hold key, or
    // a verb from a terminal, pauses and resumes: a pause cuts a burst short
    // through the waits' interrupt, as a stop does, and the burst lets go of
    // what it holds.
    RunKeys runKeys(*backend, RunKeys::Holder::Player, line.stopKey, {line.toggleKey, line.holdKey});
    const auto pausedText = [&line]() -> std::string {
        if (!line.toggleKey.empty()) return "Paused: press " + line.toggleKey + " to resume";
        if (!line.holdKey.empty()) return "Paused: hold " + line.holdKey + " to play";
        return "Paused: Klikomat --resume plays on";
    };
    const auto pauseOrResume = [&](bool pause) {
        if (!(pause ? scheduler.PauseRun() : scheduler.ResumeRun())) return;
        followTimeLeft(pause);
        out << (pause ? pausedText() : std::string("Resumed")) << std::endl;
        signals.Interrupt();
    };
    const auto act = [&](RunVerb verb) {
        if (verb == RunVerb::Toggle) pauseOrResume(!scheduler.Paused());
        if (verb == RunVerb::Pause || verb == RunVerb::Resume) pauseOrResume(verb == RunVerb::Pause);
    };
    const auto tell = [&](const RunKeyNews& news) {
        for (const RunKeyProblem& problem : news.problems) {
            // A desktop without a stop key at all is worth a word where the
            // user chose a key for it; the desktops' table says which have none.
            if (problem.kind == RunKeyProblem::Kind::NotAvailable && problem.key == RunKey::Stop &&
                !line.stopKeyGiven) {
                continue;
            }
            if (!problem.message.empty()) err << problem.message << std::endl;
        }
        for (const RunKeyNews::Change& change : news.changes) {
            if (change.key == RunKey::Toggle && change.down) act(RunVerb::Toggle);
            if (change.key == RunKey::Hold) act(change.down ? RunVerb::Resume : RunVerb::Pause);
        }
        return news.Fired(RunKey::Stop);
    };
    // A run with a start/stop or hold key waits for it, and again each time
    // its rounds or its time are done.
    const bool waitsForKey = !line.toggleKey.empty() || !line.holdKey.empty();
    const std::string waitingText = !line.toggleKey.empty() ? "Paused: press " + line.toggleKey + " to start"
                                                            : "Paused: hold " + line.holdKey + " to play";
    if (waitsForKey) scheduler.PauseRun();
    followTimeLeft(scheduler.Paused());
    // A press read with the grab's answer stops at the watch's first ask.
    bool stopAtStart = tell(runKeys.BeginRun());
    for (int descriptor : runKeys.Descriptors()) {
        signals.WatchDescriptor(descriptor, [&runKeys, &tell, &stopAtStart] {
            return tell(runKeys.TakeNews()) || std::exchange(stopAtStart, false);
        });
    }
    if (stopRequests.VerbDescriptor() >= 0) {
        signals.WatchDescriptor(stopRequests.VerbDescriptor(), [&stopRequests, &act] {
            for (RunVerb verb : stopRequests.TakeVerbs()) act(verb);
            return false;
        });
    }
    // Before the first wait: a key that moved before it is not an interrupt.
    signals.TakeInterrupt();
    // Said once the keys are held, so that the key named works from then on.
    if (scheduler.Paused()) out << waitingText << std::endl;

    for (long delivered = 0; !line.ticks || delivered < *line.ticks; ++delivered) {
        if (!signals.WaitUntil(end ? std::min(timer.Due(), *end) : timer.Due())) {
            // A pause or resume: the wait starts again, for the timer as it is now.
            if (signals.TakeInterrupt() && !signals.Requested() && !signals.ConnectionLost()) {
                --delivered;
                continue;
            }
            break;
        }
        const bool timeUp = end && Clock::now() >= *end;
        if (timeUp) {
            scheduler.StopRun();
        } else {
            timer.TakeTick();
            scheduler.OnTick();
            timer.EndTick();
        }
        if (signals.Requested() || signals.ConnectionLost()) break;
        if (program.stopped != 0) {
            // The program was played to its end: a run with a key starts
            // afresh, paused, as it started.
            if (!waitsForKey || !scheduler.StartRun()) break;
            scheduler.PauseRun();
            end.reset();
            timeLeft = duration;
            out << waitingText << std::endl;
            signals.TakeInterrupt();
            continue;
        }
        // A pause cut the burst short: what it held is let go of now.
        if (input.Stopping()) input.EndCutBurst();
        signals.TakeInterrupt();
    }
    if (signals.ConnectionLost()) {
        err << kDisplayLostMessage << std::endl;
        out.flush();
        // Ends here: closing the other connections to the gone display (the
        // stop key's) would have Xlib report the loss a second time.
        std::fflush(nullptr);
        std::_Exit(kExitFailure);
    }
    if (signals.Requested()) {
        input.ReleaseHeldButtons();
        scheduler.StopRun();
    }
    return kExitOk;
}

}  // namespace klikomat
