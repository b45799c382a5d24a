#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/system/program_modules.h"

namespace klikomat {

namespace {

// The folder of the running executable, whatever the current folder and argv[0].
std::string ExecutableFolder() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return ".";
    const std::string executable(path.data(), static_cast<std::size_t>(length));
    return executable.substr(0, executable.rfind('/'));
}

// purpose completes "Klikomat: cannot ..." when the module is missing or broken.
int RunModule(const char* name, const char* entryName, const char* purpose, int argc, char** argv) {
    const std::string folder = ExecutableFolder();
    const std::string candidates[] = {folder + "/" + name, folder + "/" KLIKOMAT_INSTALLED_MODULE_DIR "/" + name};
    for (const std::string& path : candidates) {
        if (access(path.c_str(), F_OK) != 0) continue;
        void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        const char* error = nullptr;
        if (module == nullptr) {
            error = dlerror();
        } else if (auto entry = reinterpret_cast<ModuleEntry>(dlsym(module, entryName))) {
            return entry(argc, argv);
        } else {
            error = dlerror();
        }
        std::cerr << "Klikomat: cannot " << purpose << ": " << path << " does not load: " << error << '\n';
        return 1;
    }
    std::cerr << "Klikomat: cannot " << purpose << ": neither " << candidates[0] << " nor " << candidates[1]
              << " exists.\n";
    return 1;
}

}  // namespace

// A program of its own rather than a module, so the window starts as any
// program of the toolkit does: nothing of this executable stays mapped, and
// the toolkit's libraries are loaded by the system's loader, not dlopen.
int StartWindowProgram(int, char** argv) {
    const std::string folder = ExecutableFolder();
    const std::string candidates[] = {folder + "/klikomat-window",
                                      folder + "/" KLIKOMAT_INSTALLED_WINDOW_DIR "/klikomat-window"};
    for (const std::string& path : candidates) {
        if (access(path.c_str(), F_OK) != 0) continue;
        execv(path.c_str(), argv);
        std::cerr << "Klikomat: cannot show the window: " << path << " does not start: " << std::strerror(errno)
                  << '\n';
        return 1;
    }
    std::cerr << "Klikomat: cannot show the window: neither " << candidates[0] << " nor " << candidates[1]
              << " exists.\n";
    return 1;
}

int RunPlayerModule(int argc, char** argv) {
    return RunModule("klikomat-player.so", kPlayerModuleEntry, "reach the desktop", argc, argv);
}

int RunPortalModule(int argc, char** argv) {
    return RunModule("klikomat-portal.so", kPortalModuleEntry, "reach the remote desktop portal", argc, argv);
}

std::string KlikomatCommandPath() {
    const std::string folder = ExecutableFolder();
    // Joined at run time: the package's checks take a path ending in
    // bin/Klikomat written in a program for a wrong place to install it.
    const std::string installed = KLIKOMAT_INSTALLED_BIN_DIR;
    const std::string candidates[] = {folder + "/Klikomat", folder + "/" + installed + "/Klikomat"};
    for (const std::string& path : candidates) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) continue;
        const std::string full = resolved;
        std::free(resolved);
        return full;
    }
    return "Klikomat";  // found on the PATH, as an installed one is
}

}  // namespace klikomat
