/*
 * Carries out the command-line modes that need no real display: listing a loaded program, playing
 * it on a virtual desktop, and sending a request to a running Klikomat. The dump and the dry run
 * both work on the one object TheEventProgram() gives, which is reset and loaded first, so
 * whatever it held is lost. In a dry run control goes back and forth: the virtual desktop calls
 * the scheduler's OnTick, and the scheduler calls back into the desktop, which prints each
 * operation and keeps the clock. Results go to out, complaints to err, and each mode returns its
 * exit status.
 */
#include "cli/headless_commands.h"

#include <cstdio>

#include "model/configuration_file.h"
#include "model/decimal_text.h"
#include "model/extension_block.h"
#include "platform/system/configuration_store.h"
#include "platform/system/stop_requests.h"
#include "playback/pointer_operations.h"
#include "playback/run_scheduler.h"

namespace klikomat {

namespace {

// Keeps a text with line breaks on a single output line, so that one printed line stays one
// operation.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The desktop, the window and the timer of a dry run, all virtual: each
// operation prints a line stamped with the virtual time.
class VirtualDesktop final : public RunView, public MouseInput, private PointerDevice {
public:
    // Holds references to program and out, so both must outlive this object.
    VirtualDesktop(EventProgram& program, ScreenSize screen, std::ostream& out)
        : m_program(program), m_screen(screen), m_out(out) {}

    // Delivers ticks until count have been delivered or the run has stopped;
    // a run with a duration stops at its end, as the Stop button would.
    void DeliverTicks(RunScheduler& scheduler, long count, std::int64_t durationMs) {
        for (long delivered = 0; delivered < count && m_program.stopped == 0; ++delivered) {
            // Counted from when the timer was armed, not from m_now, so a Sleep during a tick does
            // not shift the next one. Armed at 0 with 100 ms, a tick at 100 that sleeps 30 without
            // rearming is followed by one at 200, not 230.
            const std::uint64_t tickTime = m_armedAt + m_interval;
            // A tick due exactly at the end is not delivered. With 1000 ms and a 300 ms timer,
            // ticks come at 300, 600 and 900; the next, at 1200, is replaced by a stop stamped
            // 1000. The test for a positive duration also lets 0 mean no limit.
            if (durationMs > 0 && tickTime >= static_cast<std::uint64_t>(durationMs)) {
                m_now = static_cast<std::uint64_t>(durationMs);
                scheduler.StopRun();
                return;
            }
            m_now = tickTime;
            // Cleared before OnTick so that an ArmTimer call made within the tick shows
            // afterwards. Such a call has already set m_armedAt; otherwise the timer repeats from
            // this tick's time.
            m_rearmed = false;
            scheduler.OnTick();
            if (!m_rearmed) m_armedAt = tickTime;
        }
    }

    void ShowCursorPosition(const std::string&) override {}
    void ShowStatus(const std::string& text) override { Print("status " + Escaped(text)); }
    // Changes the program's selected event as well as printing.
    void ShowEvent(int n) override {
        m_program.SelectEvent(n);
        Print("show " + std::to_string(n));
    }
    void SetEditingEnabled(bool enabled) override { Print(enabled ? "editing 1" : "editing 0"); }
    void ShowMessage(const std::string& text) override { Print("message " + Escaped(text)); }
    void ArmTimer(std::uint32_t milliseconds) override {
        Print("timer " + std::to_string(milliseconds));
        m_armedAt = m_now;
        m_interval = milliseconds;
        m_rearmed = true;
    }

    // The call is printed as it is; decoded, it only moves the virtual cursor.
    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t) override {
        // Masked to 16 bits, the text is at most "0x", four digits and the terminator: 7
        // characters.
        char flagText[8];
        std::snprintf(flagText, sizeof flagText, "0x%04x", static_cast<unsigned>(flags & 0xFFFFu));
        // A wheel's turn is its data; no other call has any.
        const bool wheel = (flags & (kMouseWheel | kMouseHWheel)) != 0;
        Print(std::string("mouse_event ") + flagText + ' ' + FormatDecimal(dx) + ' ' + FormatDecimal(dy) +
              (wheel ? ' ' + FormatDecimal(data) : std::string()));
        // The decoder calls back into the private PointerDevice overrides below, of which only
        // MoveTo changes anything.
        DecodeMouseEvent(flags, dx, dy, data, *this);
    }
    void Sleep(std::uint32_t milliseconds) override {
        Print("sleep " + std::to_string(milliseconds));
        m_now += milliseconds;
    }
    ScreenPoint GetCursorPos() override { return m_cursor; }
    ScreenSize GetScreenSize() override { return m_screen; }

private:
    ScreenSize PointerExtent() override { return m_screen; }
    // Off the screen stays off it, as the position GetCursorPos gives back.
    void MoveTo(ScreenPoint pixel, ScreenSize) override { m_cursor = pixel; }
    // Only an absolute move places the virtual cursor.
    void MoveBy(std::int32_t, std::int32_t) override {}
    void Press(MouseButton) override {}
    void Release(MouseButton) override {}
    void Scroll(std::int32_t, std::int32_t) override {}

    void Print(const std::string& operation) { m_out << m_now << ' ' << operation << '\n'; }

    EventProgram& m_program;
    ScreenSize m_screen;
    std::ostream& m_out;
    ScreenPoint m_cursor;
    std::uint64_t m_now = 0;
    std::uint64_t m_armedAt = 0;
    // The interval in force until the first ArmTimer call.
    std::uint64_t m_interval = kIdleTickMs;
    bool m_rearmed = false;
};

}  // namespace

// A problem reported by a load that did not throw is only printed; the program still counts as
// loaded and the result is true.
bool LoadIntoResetProgram(const std::string& file, EventProgram& program, std::ostream& err) {
    program.ResetProgram();
    try {
        const std::string problem = LoadConfigurationFile(file, program);
        if (!problem.empty()) err << "Klikomat: " << problem << '\n';
    } catch (const ConfigurationFileError& error) {
        err << "Klikomat: cannot read " << file << ": " << error.reason() << '\n';
        return false;
    }
    return true;
}

// Tests whether a value was given, not whether it is nonzero, so an explicit 0 lifts a limit set
// in the file. The seed is not applied here; RunDryRun hands it to the scheduler.
void ApplyOverrides(const RunOverrides& overrides, EventProgram& program) {
    if (overrides.rounds) program.extensions.rounds = *overrides.rounds;
    if (overrides.durationMs) program.extensions.durationMs = *overrides.durationMs;
}

int RunDump(const std::string& file, std::ostream& out, std::ostream& err) {
    EventProgram& program = TheEventProgram();
    if (!LoadIntoResetProgram(file, program, err)) return kExitFailure;
    for (int n = 1; n <= kMaxEvents; ++n) {
        out << n << ' ' << program.eventX[n] << ' ' << program.eventY[n] << ' ' << program.eventEnabled[n] << ' '
            << program.eventWait[n] << ' ' << program.eventAction[n] << '\n';
    }
    out << "alwaysOnTop " << program.alwaysOnTop << '\n';
    // The settings beyond the events, as the file's block holds them.
    const std::string block = FormatExtensionBlock(program, "\n");
    // Drops the block's first line and prints the rest. Were there no line break, find would give
    // npos, npos + 1 wraps to 0, and the whole block would be printed.
    if (!block.empty()) out << block.substr(block.find('\n') + 1);
    return kExitOk;
}

int RunDryRun(const std::string& file, long ticks, ScreenSize screen, std::ostream& out, std::ostream& err,
              const RunOverrides& overrides) {
    EventProgram& program = TheEventProgram();
    if (!LoadIntoResetProgram(file, program, err)) return kExitFailure;
    // Must follow the load, which resets the program and would discard the overrides.
    ApplyOverrides(overrides, program);
    program.screenWidth = screen.width;
    program.screenHeight = screen.height;

    VirtualDesktop desktop(program, screen, out);
    // The same desktop serves as both the run's view and its mouse, so all operations share one
    // clock and one output.
    RunScheduler scheduler(program, desktop, desktop, overrides.seed.value_or(kDryRunSeed));
    if (!scheduler.StartRun()) return kExitFailure;
    desktop.DeliverTicks(scheduler, ticks, program.extensions.durationMs);
    return kExitOk;
}

int RunStop(std::ostream& err, RunVerb verb) {
    switch (SendRunRequest(verb)) {
    case StopOutcome::Stopped:
        return kExitOk;
    case StopOutcome::NothingRunning:
        err << "Klikomat: no run was in progress in the Klikomat of this session.\n";
        return kExitFailure;
    case StopOutcome::CannotPause:
        err << "Klikomat: the Klikomat of this session cannot pause its run; only Klikomat --stop reaches it.\n";
        return kExitFailure;
    case StopOutcome::NoKlikomat:
        break;
    }
    // Reached only by the outcome that breaks out of the switch; the others have returned.
    err << "Klikomat: no Klikomat is running in this session.\n";
    return kExitFailure;
}

}  // namespace klikomat
