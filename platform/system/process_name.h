#pragma once

namespace klikomat {

// Names the process as ps, pgrep and killall show it (the first 15 bytes),
// whatever its program file is called. The window's program only (Linux).
void SetProcessName(const char* name);

}  // namespace klikomat
