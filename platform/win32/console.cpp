#include <windows.h>

#include <cstdio>
#include <cstdlib>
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

UINT g_consoleCodePage = 0;

void RestoreCodePage() {
    SetConsoleOutputCP(g_consoleCodePage);
}

// Klikomat prints names in UTF-8; a console shows them whole only in that code
// page, which is the console's own again when Klikomat ends.
bool PrintInUtf8() {
    DWORD mode = 0;
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
                         GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    if (!console) return false;
    g_consoleCodePage = GetConsoleOutputCP();
    if (g_consoleCodePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return false;
    std::atexit(RestoreCodePage);
    return true;
}

// Linked into the executable itself, so it runs before main.
const bool g_usesParentConsole = UseParentConsole();
const bool g_printsInUtf8 = PrintInUtf8();

}  // namespace

}  // namespace klikomat
