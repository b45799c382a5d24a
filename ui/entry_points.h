#pragma once

#include <optional>
#include <ostream>

#include "platform/desktop_backend.h"
#include "ui/command_line.h"

namespace klikomat {

// --play: plays the program on the real display until it stops, the tick
// count is reached or a signal arrives.
int RunPlayer(const CommandLine& line, std::ostream& out, std::ostream& err);

// The backend for the window or the player: --backend when given, otherwise
// what the session offers. Nothing, after saying why on err, when none can work.
std::optional<DesktopBackend> ChooseBackend(const CommandLine& line, std::ostream& err);

// Whether choosing the backend for line needs the remote desktop portal's
// answer: the session is a Wayland one whose compositor offers no virtual
// pointer, or --backend portal was given. Asks only the compositor.
bool NeedsThePortal(const CommandLine& line);

// --backend-info: prints the backend this session gets, and why.
int RunBackendInfo(const CommandLine& line, std::ostream& out, std::ostream& err);

// --stop: stops the run of every Klikomat of this user and session; 0 when a
// run was stopped.
int RunStop(std::ostream& out, std::ostream& err);

// The main window, with line.file loaded when one was given.
int RunWindow(int argc, char** argv, const CommandLine& line);

}  // namespace klikomat
