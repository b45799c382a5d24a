#include <iostream>

#include "ui/entry_points.h"
#include "ui/headless_commands.h"

namespace klikomat {

int RunWindow(int, char**, const CommandLine&) {
    std::cout << UsageText("Klikomat");
    return kExitOk;
}

}  // namespace klikomat
