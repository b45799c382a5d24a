#pragma once

// Where the portal's backend on this desktop departs from the portal's
// documented behaviour, so that a call of ours has the documented effect
// there too. Private to the portal backend.

namespace klikomat {

class PortalConnection;

struct PortalQuirks {
    // KDE's backend of Plasma 5: BindShortcuts opens System Settings'
    // shortcuts page as a window, and only the shortcuts that
    // CreateSession's options offer are bound. Plasma 6 binds as documented.
    bool bindingOpensSettings = false;
    // KDE's backend passes NotifyPointerAxisDiscrete's steps on as a plain
    // axis value (a notch moves 1, where a wheel's notch moves 15), and
    // reverses the vertical axis of NotifyPointerAxis.
    bool wheelAsPlainAxis = false;
    // KDE's backend shows no question before the remote desktop of a
    // program outside a sandbox (Plasma 5.27 and 6): its Start answers at once.
    bool grantsWithoutAsking = false;
};

// The quirks of the backend that serves this session: KDE's when its
// backend is on the bus, by its Plasma version.
PortalQuirks QuirksOfDesktop(PortalConnection& portal);

}  // namespace klikomat
