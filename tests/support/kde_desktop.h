#pragma once

#include <memory>

#include "tests/support/portal_devices.h"
#include "tests/support/private_desktop.h"

namespace klikomat::testing {

// A private KDE Plasma desktop: a virtual kwin_wayland and the desktop
// portal with its KDE backend, run by tests/support/kde_desktop.sh
// (KLIKOMAT_KDE_DESKTOP_SCRIPT). Its portal asks nobody before a host
// program's session starts, and logs what it is asked (Log("portal-kde")).
class KdeDesktop : public PrivateDesktop {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr int kF8 = 66;  // evdev
    static constexpr int kF9 = 67;
    static constexpr int kF10 = 68;

    KdeDesktop()
        : PrivateDesktop(KLIKOMAT_KDE_DESKTOP_SCRIPT, "KDE", kWidth, kHeight,
                         "kwin-wayland, qtwayland5, pipewire, wireplumber and xdg-desktop-portal-kde") {}
    ~KdeDesktop() override { KdeDesktop::Stop(); }

    // A keyboard and a pointer of the desktop's own, as another program has them.
    PortalDevices& Devices() {
        if (!m_devices) m_devices = std::make_unique<PortalDevices>(BusAddress());
        return *m_devices;
    }

    void Stop() override {
        m_devices.reset();
        PrivateDesktop::Stop();
    }

private:
    std::unique_ptr<PortalDevices> m_devices;
};

}  // namespace klikomat::testing
