/*
 * Finds the window module relative to the running executable, loads it and hands the process over
 * to its entry, whose result becomes the return value.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/window_module.h"

namespace klikomat {

namespace {

// The folder of the running executable, whatever the current folder and argv[0].
std::string ExecutableFolder() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminating null and cuts a long path silently, so a result that fills the
    // buffer counts as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return ".";
    const std::string executable(path.data(), static_cast<std::size_t>(length));
    // "/usr/bin/klikomat" gives "/usr/bin"; an executable in the root gives an empty string, to
    // which the caller's "/" still fits.
    return executable.substr(0, executable.rfind('/'));
}

}  // namespace

int RunWindowModule(int argc, char** argv) {
    const std::string folder = ExecutableFolder();
    const std::string candidates[] = {folder + "/" KLIKOMAT_WINDOW_MODULE,
                                      folder + "/" KLIKOMAT_INSTALLED_WINDOW_MODULE};
    for (const std::string& path : candidates) {
        // Only a missing file moves on to the next candidate: one that exists but does not load
        // ends the search with its error.
        if (access(path.c_str(), F_OK) != 0) continue;
        void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        const char* error = nullptr;
        if (module == nullptr) {
            error = dlerror();
        } else if (auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, kWindowModuleEntry))) {
            return entry(argc, argv);
        } else {
            error = dlerror();
        }
        std::cerr << "Klikomat: cannot show the window: " << path << " does not load: " << error << '\n';
        return 1;
    }
    std::cerr << "Klikomat: cannot show the window: neither " << candidates[0] << " nor " << candidates[1]
              << " exists.\n";
    return 1;
}

}  // namespace klikomat
