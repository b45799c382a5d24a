#pragma once

#include <dlfcn.h>

namespace klikomat {

// Points function at the library's symbol of that name; false where it has none.
template <typename Function>
bool FindSymbol(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace klikomat
