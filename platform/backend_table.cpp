#include "platform/backend_table.h"

#include "platform/backend_list.h"

namespace klikomat {

#define KLIKOMAT_DECLARE_ROW(name, reach) extern const BackendRow k##name##BackendRow;
KLIKOMAT_BACKENDS(KLIKOMAT_DECLARE_ROW)
#undef KLIKOMAT_DECLARE_ROW

namespace {

// Compiled once with every row, and once for the player module with the rows
// that the display's libraries reach (KLIKOMAT_DISPLAY_ROWS_ONLY): a session
// that needs another row is the portal module's (see program_modules.h).
#define KLIKOMAT_ROW_Display(name) &k##name##BackendRow,
#ifdef KLIKOMAT_DISPLAY_ROWS_ONLY
#define KLIKOMAT_ROW_Service(name)
#else
#define KLIKOMAT_ROW_Service(name) &k##name##BackendRow,
#endif
#define KLIKOMAT_ROW(name, reach) KLIKOMAT_ROW_##reach(name)

const BackendRow* const kRows[] = {KLIKOMAT_BACKENDS(KLIKOMAT_ROW)};

#undef KLIKOMAT_ROW
#undef KLIKOMAT_ROW_Service
#undef KLIKOMAT_ROW_Display

}  // namespace

std::span<const BackendRow* const> BackendTable() {
    return kRows;
}

const BackendRow* FindBackendRow(DesktopBackend backend) {
    for (const BackendRow* row : kRows) {
        if (row->backend == backend) return row;
    }
    return nullptr;
}

std::string NoBackendSuits(const SessionFacts& facts) {
    for (const BackendRow* row : kRows) {
        if (row->whenNoneSuits != nullptr) return row->whenNoneSuits(facts);
    }
    return "Klikomat: no way to reach the pointer was found.";
}

std::string BackendNotOnThisSystem(DesktopBackend requested) {
    for (const BackendRow* row : kRows) {
        if (row->whenNotOnThisSystem != nullptr) return row->whenNotOnThisSystem(requested);
    }
    return std::string("Klikomat: --backend ") + BackendName(requested) + " is not available on this system.";
}

}  // namespace klikomat
