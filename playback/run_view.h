#pragma once

#include <cstdint>
#include <string>

namespace klikomat {

// What the scheduler needs from the window that shows the run. The window, the
// headless player and the tests each provide their own.
class RunView {
public:
    virtual ~RunView() = default;

    virtual void ShowCursorPosition(const std::string& text) = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // Shows event n in the editor exactly as when the user selects it.
    virtual void ShowEvent(int n) = 0;
    // Enables or disables the event-number, position, X, Y, wait and action
    // boxes and the Set button, in that order.
    virtual void SetEditingEnabled(bool enabled) = 0;
    // A modal box with an OK button; the run's timer keeps ticking meanwhile.
    virtual void ShowMessage(const std::string& text) = 0;
    // (Re)starts the one timer with this period: the previous period is replaced
    // and counted afresh from now. The timer is never stopped.
    virtual void ArmTimer(std::uint32_t milliseconds) = 0;
};

}  // namespace klikomat
