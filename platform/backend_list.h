#pragma once

// The backends compiled for this system, in the order a session without
// --backend tries them: KLIKOMAT_BACKEND(Name, Reach) for each, Name being
// the DesktopBackend and the prefix of the rows its folder defines
// (k<Name>BackendRow, k<Name>WindowRow). Reach is Display for a backend that
// the display's own libraries reach, Service for one that needs a desktop
// service (GIO), whose rows the player module leaves to the portal module.
// Expanded for the names --backend takes and for the tables of rows.
#ifdef _WIN32
#define KLIKOMAT_BACKENDS(KLIKOMAT_BACKEND) KLIKOMAT_BACKEND(Win32, Display)
#else
#define KLIKOMAT_BACKENDS(KLIKOMAT_BACKEND) \
    KLIKOMAT_BACKEND(Wlroots, Display)      \
    KLIKOMAT_BACKEND(Portal, Service)       \
    KLIKOMAT_BACKEND(X11, Display)
#endif
