#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/mutter_pointer.h"
#include "tests/support/mutter_screen.h"
#include "tests/support/private_desktop.h"

namespace klikomat::testing {

// A private GNOME-like desktop: headless mutter with one virtual monitor and
// the remote-desktop portal with its GNOME backend, run by
// tests/support/mutter_desktop.sh (KLIKOMAT_MUTTER_DESKTOP_SCRIPT). The test
// answers the portal's question itself with a pointer of mutter's own.
class MutterDesktop : public PrivateDesktop {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    explicit MutterDesktop(const std::vector<std::string>& otherPortals = {})
        : PrivateDesktop(KLIKOMAT_MUTTER_DESKTOP_SCRIPT, "GNOME", kWidth, kHeight,
                         "mutter, pipewire, wireplumber and xdg-desktop-portal-gnome", otherPortals) {}
    ~MutterDesktop() override { MutterDesktop::Stop(); }

protected:
    // The same desktop through another script (gnome_shell_desktop.sh),
    // whose consent dialog sits where dialog says.
    MutterDesktop(const std::string& script, const std::string& what, ConsentDialogLayout dialog)
        : PrivateDesktop(script, "GNOME", kWidth, kHeight, what), m_dialog(dialog) {}

public:

    // The test's own pointer (see MutterPointer), made on first use and kept
    // until the desktop stops: mutter drops the next press of every other
    // pointer when a virtual one goes away.
    MutterPointer& Pointer() {
        if (!m_pointer) m_pointer = std::make_unique<MutterPointer>(BusAddress(), m_dialog);
        return *m_pointer;
    }
    void GiveConsent() { Pointer().GiveConsent(); }
    void RefuseConsent() { Pointer().RefuseConsent(); }
    void ShareScreenOnly() { Pointer().ShareScreenOnly(); }
    void MovePointer(int x, int y) { Pointer().MovePointer(x, y); }

    // The monitor's pixels (see MutterScreen), its screen cast made on first use.
    const MutterScreen& Screen() {
        if (!m_screen) m_screen = std::make_unique<MutterScreen>(BusAddress(), RunDir(), kWidth, kHeight);
        return *m_screen;
    }

    void Stop() override {
        m_screen.reset();
        m_pointer.reset();
        PrivateDesktop::Stop();
    }

private:
    ConsentDialogLayout m_dialog = InstalledConsentDialog();
    std::unique_ptr<MutterPointer> m_pointer;
    std::unique_ptr<MutterScreen> m_screen;
};

}  // namespace klikomat::testing
