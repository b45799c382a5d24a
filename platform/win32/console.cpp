#include <windows.h>

#include <cstdio>
#include <iostream>

namespace klikomat {

namespace {

bool IsOpen(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A window program started from a console gets no standard streams of its
// own: the command-line modes would print nowhere. Before anything prints,
// the streams that are missing are taken from the console it was started
// from; streams redirected to a file or pipe are kept. Started from the
// desktop, there is no such console and nothing changes.
bool UseParentConsole() {
    const bool outOpen = IsOpen(STD_OUTPUT_HANDLE);
    const bool errOpen = IsOpen(STD_ERROR_HANDLE);
    if (outOpen && errOpen) return false;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    if (!outOpen && std::freopen("CONOUT$", "w", stdout) != nullptr) std::cout.clear();
    if (!errOpen && std::freopen("CONOUT$", "w", stderr) != nullptr) std::cerr.clear();
    return true;
}

// Linked into the executable itself, so it runs before main.
const bool g_usesParentConsole = UseParentConsole();

}  // namespace

}  // namespace klikomat
