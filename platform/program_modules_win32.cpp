#include <iostream>

#include "platform/program_modules.h"

// The window's entry, linked into the executable itself.
extern "C" int KlikomatWindowMain(int argc, char** argv);

namespace klikomat {

// Klikomat.exe is one static executable: the window is part of it, and there
// is no remote-desktop portal to load.
int RunWindowModule(int argc, char** argv) {
    return KlikomatWindowMain(argc, argv);
}

int RunPortalModule(int, char**) {
    std::cerr << "Klikomat: there is no remote desktop portal on Windows.\n";
    return 1;
}

}  // namespace klikomat
