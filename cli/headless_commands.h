#pragma once

#include <ostream>
#include <string>

#include "cli/command_line.h"
#include "model/event_program.h"
#include "platform/system/stop_requests.h"
#include "playback/mouse_input.h"

namespace klikomat {

// Exit statuses of the command-line modes.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Resets program and loads file into it as Load does; false, after printing
// "Klikomat: cannot read FILE: REASON" to err, when it cannot be read.
bool LoadIntoResetProgram(const std::string& file, EventProgram& program, std::ostream& err);

// --dump: reads file into a reset program as Load does and prints its events.
int RunDump(const std::string& file, std::ostream& out, std::ostream& err);

// The run limits given on the command line, in place of the program's.
void ApplyOverrides(const RunOverrides& overrides, EventProgram& program);

// The seed of a dry run's variation when none is given: its output stays the
// same from run to run.
constexpr std::uint64_t kDryRunSeed = 1;

// --dry-run: plays file on a virtual desktop of the given size and a virtual
// millisecond clock, printing every operation of the run as "T OP ARGS".
int RunDryRun(const std::string& file, long ticks, ScreenSize screen, std::ostream& out, std::ostream& err,
              const RunOverrides& overrides = {});

// --stop: stops the run of every Klikomat of this user and session; 0 when a
// run was stopped. --toggle, --pause, --resume the same with their verb: 0
// when a run did it.
int RunStop(std::ostream& err, RunVerb verb = RunVerb::Stop);

}  // namespace klikomat
