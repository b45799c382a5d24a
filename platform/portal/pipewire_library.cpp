#include "platform/portal/pipewire_library.h"

#include <dlfcn.h>

#include <optional>

#include "platform/portal/library_symbols.h"

namespace klikomat {

namespace {

std::optional<PipeWireLibrary> Load() {
    void* library = dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    PipeWireLibrary pw{};
    const bool complete = true
#define KLIKOMAT_PW_SYM(member, symbol) &&FindSymbol(library, #symbol, pw.member)
#include "platform/portal/pipewire_symbols.h"
#undef KLIKOMAT_PW_SYM
        ;
    if (!complete) {
        dlclose(library);
        return std::nullopt;
    }
    // Kept loaded for the rest of the process: its threads may outlive a tracker.
    pw.init(nullptr, nullptr);
    return pw;
}

}  // namespace

const PipeWireLibrary* LoadPipeWire() {
    static const std::optional<PipeWireLibrary> library = Load();
    return library ? &*library : nullptr;
}

}  // namespace klikomat
