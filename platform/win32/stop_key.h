#pragma once

#include <memory>
#include <string>

#include "platform/keys/stop_key.h"

namespace klikomat {

// A system-wide hot key.
std::unique_ptr<StopKey> OpenWin32StopKey(const std::string& name);
// A start/stop or hold key (a RunKeyName): a hot key with its modifiers, or,
// for a key whose releases count and for a mouse button, the low-level
// keyboard or mouse hook.
std::unique_ptr<StopKey> OpenWin32RunKey(const std::string& name, bool releases);

}  // namespace klikomat
