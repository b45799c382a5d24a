/*
 * Copies argv into strings of its own, none when argc is negative.
 */
#include "platform/system/program_arguments.h"

namespace klikomat {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0));
}

}  // namespace klikomat
