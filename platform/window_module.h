#pragma once

namespace klikomat {

// The main window is a module of its own, loaded only when the window is
// wanted: the command-line modes never load the toolkit's libraries.
// The module's entry, with this name and type, takes the process's arguments.
inline constexpr char kWindowModuleEntry[] = "KlikomatWindowMain";
using WindowModuleEntry = int (*)(int argc, char** argv);

// Loads the window module (from beside the executable in a build tree, from
// the installed library folder otherwise) and runs its entry. Without it,
// says so on the error stream and returns 1.
int RunWindowModule(int argc, char** argv);

}  // namespace klikomat
