#pragma once

#include <memory>
#include <string>

#include "platform/keys/stop_key.h"

namespace klikomat {

// A key grab on the X display named by DISPLAY.
std::unique_ptr<StopKey> OpenX11StopKey(const std::string& name);

}  // namespace klikomat
