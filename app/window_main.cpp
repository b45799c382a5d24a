// The window's program, which the command-line front end runs in its place
// when no command-line mode is asked for.
#include <cstdio>
#include <string>

#include "platform/system/process_name.h"
#include "platform/system/standard_streams.h"

extern "C" int KlikomatWindowMain(int argc, char** argv);

int main(int argc, char** argv) {
    // Started without the front end, it may have a closed stream of its own,
    // which the X connection would otherwise take.
    if (const std::string problem = klikomat::FillClosedStandardStreams(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    // The process keeps the name it was started by, so that ps, pgrep and
    // killall still know it as Klikomat, not by this program's file name.
    klikomat::SetProcessName("Klikomat");
    return KlikomatWindowMain(argc, argv);
}
