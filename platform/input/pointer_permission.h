#pragma once

#include <functional>
#include <optional>
#include <string>

namespace klikomat {

inline constexpr char kWaitingForPermissionText[] = "Waiting for permission to control the pointer";
// The same on one line of the window's status box.
inline constexpr char kWaitingForPermissionBriefly[] = "Waiting for permission";

// Some desktops let a program control the pointer only once their user has
// allowed it (the remote-desktop portal asks in a dialog of its own). The
// window asks at its first Start.
class PointerPermission {
public:
    virtual ~PointerPermission() = default;
    // True once the user has allowed it, for the rest of the process.
    virtual bool Granted() const = 0;
    // Asks without blocking; asking runs on the UI thread if the desktop
    // shows its question (not where a kept permission answers), then done
    // with nothing when the user allowed it, else with the message for the
    // user's message box.
    virtual void Ask(std::function<void()> asking,
                     std::function<void(const std::optional<std::string>& refusal)> done) = 0;
};

}  // namespace klikomat
