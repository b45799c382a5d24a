/*
 * Finds whether a program has anything to save beyond its record, stopping at the first event that
 * differs.
 */
#include "model/program_extensions.h"

namespace klikomat {

bool ProgramExtensions::IsDefault() const {
    for (int n = 1; n <= kMaxEvents; ++n) {
        if (!events[n].IsDefault()) return false;
    }
    return rounds == 0 && durationMs == 0 && unknownLines.empty();
}

}  // namespace klikomat
