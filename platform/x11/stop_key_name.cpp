#include <X11/X.h>
#include <dlfcn.h>

#include "platform/keys/stop_key.h"

namespace klikomat {

// The command line is checked by the front end, which loads no X library for
// any other mode: Xlib's table of key names is loaded only when a name comes.
bool IsStopKeyName(const std::string& name) {
    using Lookup = KeySym (*)(const char*);
    static const Lookup lookup = []() -> Lookup {
        void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        return xlib != nullptr ? reinterpret_cast<Lookup>(dlsym(xlib, "XStringToKeysym")) : nullptr;
    }();
    // The name goes to the library as a C string: one with a NUL inside would
    // be taken for its first part.
    if (name.find('\0') != std::string::npos) return false;
    // Without Xlib there is no X display to grab a key on either; the grab
    // says so when a run starts.
    if (lookup == nullptr) return true;
    return lookup(name.c_str()) != NoSymbol;
}

std::string StopKeyNamesWanted() { return "an X key name, such as F8 or Pause"; }

}  // namespace klikomat
