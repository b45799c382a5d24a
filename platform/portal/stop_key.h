#pragma once

#include <memory>
#include <string>

#include "platform/keys/stop_key.h"

namespace klikomat {

// A shortcut bound through the desktop's GlobalShortcuts portal (the desktop
// may let the user choose its key); nullptr where the desktop has none.
std::unique_ptr<StopKey> OpenPortalStopKey(const std::string& preferredTrigger);

}  // namespace klikomat
