#pragma once

#include <functional>
#include <memory>

namespace klikomat {

// Sees every key press the toolkit hands to any of the application's widgets,
// its menus included, before they act on it. symbol is the key's X key
// symbol. An open menu holds the keyboard, so a grabbed key pressed then comes
// to the menu rather than to its grab.
class KeyPressHook {
public:
    explicit KeyPressHook(std::function<void(unsigned long symbol)> onPress);
    ~KeyPressHook();
    KeyPressHook(const KeyPressHook&) = delete;
    KeyPressHook& operator=(const KeyPressHook&) = delete;

private:
    struct Hook;
    std::unique_ptr<Hook> m_hook;
};

}  // namespace klikomat
