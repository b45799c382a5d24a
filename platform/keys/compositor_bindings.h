#pragma once

#include <string>

namespace klikomat {

// The lines of a sway (or i3) configuration that bind the run's keys to
// Klikomat's verbs, for a desktop that grabs no key for programs: command is
// the path of the Klikomat command; each key a run key's name, or empty for
// the usual one (F8 to stop, F6 to start and pause, F7 to hold).
std::string SwayBindLines(const std::string& command, const std::string& stopKey, const std::string& toggleKey,
                          const std::string& holdKey);

}  // namespace klikomat
