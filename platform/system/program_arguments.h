#pragma once

#include <string>
#include <vector>

namespace klikomat {

// The words of the command line, the program's name first, in UTF-8 as the
// rest of Klikomat takes names: on Windows from the wide command line, so that
// a file name outside the ANSI code page arrives whole; elsewhere argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace klikomat
