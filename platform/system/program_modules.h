#pragma once

#include <string>

namespace klikomat {

// Parts of Klikomat that the command-line modes never load: the main window
// (wxWidgets, GTK), a program of its own; the player (X11, Wayland) and the
// player on the remote-desktop portal (GIO, PipeWire), modules loaded only
// when they are wanted. Each entry (KlikomatWindowMain, and the modules' with
// the names below) has this type and takes the process's arguments; nothing
// of C++ crosses between them.
inline constexpr char kPlayerModuleEntry[] = "KlikomatPlayerMain";
inline constexpr char kPortalModuleEntry[] = "KlikomatPortalMain";
using ModuleEntry = int (*)(int argc, char** argv);

// Runs the window's program in place of this process, with the same
// arguments (from beside the executable in a build tree, from the installed
// folder otherwise): it returns only when that cannot be done, after saying so
// on the error stream, with 1.
int StartWindowProgram(int argc, char** argv);

// Load a module (from beside the executable in a build tree, from the
// installed module folder otherwise) and run its entry. Without it, they say
// so on the error stream and return 1.
int RunPlayerModule(int argc, char** argv);
int RunPortalModule(int argc, char** argv);

// The full path of the Klikomat command, from the window's program too (it
// lies beside it in a build tree), for lines that run it from elsewhere.
std::string KlikomatCommandPath();

}  // namespace klikomat
