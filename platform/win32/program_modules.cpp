#include <windows.h>

#include <iostream>

#include "platform/system/program_modules.h"
#include "platform/win32/wide_text.h"

// The entries of the window and the player, linked into the executable itself.
extern "C" int KlikomatWindowMain(int argc, char** argv);
extern "C" int KlikomatPlayerMain(int argc, char** argv);

namespace klikomat {

// Klikomat.exe is one static executable: the window and the player are part
// of it, and there is no remote-desktop portal to load.
int StartWindowProgram(int argc, char** argv) {
    return KlikomatWindowMain(argc, argv);
}

int RunPlayerModule(int argc, char** argv) {
    return KlikomatPlayerMain(argc, argv);
}

int RunPortalModule(int, char**) {
    std::cerr << "Klikomat: there is no remote desktop portal on Windows.\n";
    return 1;
}

std::string KlikomatCommandPath() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return "Klikomat.exe";
    path.resize(length);
    return Utf8Text(path);
}

}  // namespace klikomat
