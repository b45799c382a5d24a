#pragma once

#include <memory>
#include <string>

#include "platform/keys/stop_key.h"

namespace klikomat {

// A system-wide hot key.
std::unique_ptr<StopKey> OpenWin32StopKey(const std::string& name);

}  // namespace klikomat
