#pragma once

#include <string>

namespace klikomat {

// Puts the null device in place of each standard stream (descriptors 0 to 2)
// that was closed when the process started, so that the next file or
// connection opened cannot take its number and receive what is printed.
// Call it first in main, before anything opens a file. Empty, or the
// sentence that says why the null device could not be opened.
std::string FillClosedStandardStreams();

}  // namespace klikomat
