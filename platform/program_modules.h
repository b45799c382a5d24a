#pragma once

namespace klikomat {

// Parts of Klikomat that live in modules of their own, loaded only when they
// are wanted, so that the command-line modes never load their libraries: the
// main window (wxWidgets, GTK), the player (X11, Wayland) and the player on
// the remote-desktop portal (GIO, PipeWire). Each module's entry, with the
// name below and this type, takes the process's arguments; nothing of C++
// crosses between them.
inline constexpr char kWindowModuleEntry[] = "KlikomatWindowMain";
inline constexpr char kPlayerModuleEntry[] = "KlikomatPlayerMain";
inline constexpr char kPortalModuleEntry[] = "KlikomatPortalMain";
using ModuleEntry = int (*)(int argc, char** argv);

// Load a module (from beside the executable in a build tree, from the
// installed module folder otherwise) and run its entry. Without it, they say
// so on the error stream and return 1.
int RunWindowModule(int argc, char** argv);
int RunPlayerModule(int argc, char** argv);
int RunPortalModule(int argc, char** argv);

}  // namespace klikomat
