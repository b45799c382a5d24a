#pragma once

#include <ostream>

#include "ui/command_line.h"

namespace klikomat {

// --play: plays the program on the real display until it stops, the tick
// count is reached or a signal arrives.
int RunPlayer(const CommandLine& line, std::ostream& out, std::ostream& err);

// The main window, with line.file loaded when one was given.
int RunWindow(int argc, char** argv, const CommandLine& line);

}  // namespace klikomat
