#pragma once

#include <pipewire/pipewire.h>

namespace klikomat {

// PipeWire's client library, loaded the first time a screen cast is read
// rather than with the program: only the remote-desktop portal needs it, and
// it would cost every other start its loading and pages.
struct PipeWireLibrary {
#define KLIKOMAT_PW_SYM(member, symbol) decltype(&::symbol) member;
#include "platform/portal/pipewire_symbols.h"
#undef KLIKOMAT_PW_SYM
};

// The library, loaded and initialised once; nullptr where it is not installed
// or lacks a function.
const PipeWireLibrary* LoadPipeWire();

}  // namespace klikomat
