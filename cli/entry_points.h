#pragma once

#include <optional>
#include <ostream>

#include "cli/command_line.h"
#include "platform/desktop_backend.h"

namespace klikomat {

// The session's displays as the backend choice for line sees them, when this
// program's rows make that choice with no answer from a service (see
// ChosenByTheseRows); nothing when they cannot (a Wayland compositor without
// the virtual pointer, or --backend portal, in the player module). Asks only
// the compositor.
std::optional<SessionFacts> FactsForTheseRows(const CommandLine& line);

// The commands below choose the backend from `known` when given (facts
// already probed, as FactsForTheseRows gives them), else probe the session.

// --play: plays the program on the real display until it stops, the tick
// count is reached or a signal arrives.
int RunPlayer(const CommandLine& line, std::ostream& out, std::ostream& err, const SessionFacts* known = nullptr);

// The backend for the window or the player: --backend when given, otherwise
// what the session offers. Nothing, after saying why on err, when none can work.
std::optional<DesktopBackend> ChooseBackend(const CommandLine& line, std::ostream& err,
                                            const SessionFacts* known = nullptr);

// --backend-info: prints the backend this session gets, and why.
int RunBackendInfo(const CommandLine& line, std::ostream& out, std::ostream& err,
                   const SessionFacts* known = nullptr);

// The main window, with line.file loaded when one was given.
int RunWindow(int argc, char** argv, const CommandLine& line);

}  // namespace klikomat
