/*
 * Looks up libei's functions at run time into one table of pointers, all or nothing; the first
 * call's result, a failure included, serves every later call.
 */
#include "platform/portal/ei_library.h"

#include <dlfcn.h>

#include <optional>

#include "platform/portal/library_symbols.h"

namespace klikomat {

namespace {

std::optional<EiLibrary> Load() {
    void* library = dlopen("libei.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    EiLibrary ei{};
    // Each KLIKOMAT_EI_SYM entry adds one && term, so the lookup stops at the first missing
    // symbol.
    const bool complete = true
#define KLIKOMAT_EI_SYM(ret, member, symbol, params) &&FindSymbol(library, #symbol, ei.member)
#include "platform/portal/ei_symbols.h"
#undef KLIKOMAT_EI_SYM
        ;
    if (!complete) {
        dlclose(library);
        return std::nullopt;
    }
    // Kept loaded for the rest of the process, as PipeWire's is.
    return ei;
}

}  // namespace

const EiLibrary* LoadEi() {
    static const std::optional<EiLibrary> library = Load();
    return library ? &*library : nullptr;
}

}  // namespace klikomat
