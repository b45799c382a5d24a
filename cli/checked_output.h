#pragma once

#include <functional>
#include <ostream>

namespace klikomat {

// Runs print with standard output as its stream, then makes sure that all it
// printed was written: a failed write (a full disk, a closed pipe) turns its
// status into 1, after "Klikomat: cannot write the output: REASON" on err.
int WithCheckedOutput(std::ostream& err, const std::function<int(std::ostream& out)>& print);

}  // namespace klikomat
