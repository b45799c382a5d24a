#pragma once

// Where the portal's backend on this desktop departs from the portal's
// documented behaviour, so that a call of ours has the documented effect
// there too. Private to the portal backend.

namespace klikomat {

class PortalConnection;

struct PortalQuirks {
    // KDE's backend (Plasma 5.27 and 6): BindShortcuts opens System
    // Settings' shortcuts page as a window; 5.27 binds only the shortcuts
    // that CreateSession's options offer.
    bool bindingOpensSettings = false;
    // KDE's backend passes NotifyPointerAxisDiscrete's steps on as a plain
    // axis value (a notch moves 1, where a wheel's notch moves 15), and
    // reverses the vertical axis of NotifyPointerAxis.
    bool wheelAsPlainAxis = false;
};

// The quirks of the backend that serves this session: KDE's when its
// backend is on the bus.
PortalQuirks QuirksOfDesktop(PortalConnection& portal);

}  // namespace klikomat
