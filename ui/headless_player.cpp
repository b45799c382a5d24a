/*
 * Refuses --play: writes one line to err and returns kExitFailure, whatever the arguments.
 */
#include "ui/entry_points.h"
#include "ui/headless_commands.h"

namespace klikomat {

int RunPlayer(const CommandLine&, std::ostream&, std::ostream& err) {
    err << "Klikomat: --play is not available in this build\n";
    return kExitFailure;
}

}  // namespace klikomat
