#pragma once

#include <memory>
#include <string>

#include "platform/keys/stop_key.h"

namespace klikomat {

// A shortcut bound through the desktop's GlobalShortcuts portal (the desktop
// may let the user choose its key); nullptr where the desktop has none.
std::unique_ptr<StopKey> OpenPortalStopKey(const std::string& preferredTrigger);
// A start/stop key, or a hold key (releases) whose Deactivated counts as
// its release, by a run key's name; a mouse button cannot be grabbed.
std::unique_ptr<StopKey> OpenPortalRunKey(const std::string& name, bool releases);
// Whether the session's portal has GlobalShortcuts, to bind them (asks it).
bool PortalBindsShortcuts();

}  // namespace klikomat
