#pragma once

namespace klikomat {

// Sets what the window toolkit reads from the environment when it starts, so
// that the window uses the desktop services the platform layer drives. Call
// before the toolkit starts.
void PrepareToolkitEnvironment();

}  // namespace klikomat
