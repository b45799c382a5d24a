#include "platform/keys/key_press_hook.h"

namespace klikomat {

// The stop key is a hot key, which reaches its own thread also while a menu
// holds the keyboard: nothing needs to be seen here.
struct KeyPressHook::Hook {};

KeyPressHook::KeyPressHook(std::function<void(unsigned long)>) {}

KeyPressHook::~KeyPressHook() = default;

}  // namespace klikomat
