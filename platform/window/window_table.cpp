/*
 * Gathers the window rows of the backends named in KLIKOMAT_BACKENDS into one table and looks a
 * backend's row up in it.
 */
#include "platform/backend_list.h"
#include "platform/window/window_desktop.h"

namespace klikomat {

// The list is expanded here and again for the table; a listed backend that defines no such row
// fails at link time.
#define KLIKOMAT_DECLARE_ROW(name, reach) extern const WindowRow k##name##WindowRow;
KLIKOMAT_BACKENDS(KLIKOMAT_DECLARE_ROW)
#undef KLIKOMAT_DECLARE_ROW

namespace {

// The window has every row of this system.
#define KLIKOMAT_ROW(name, reach) &k##name##WindowRow,
const WindowRow* const kRows[] = {KLIKOMAT_BACKENDS(KLIKOMAT_ROW)};
#undef KLIKOMAT_ROW

}  // namespace

const WindowRow* FindWindowRow(DesktopBackend backend) {
    for (const WindowRow* row : kRows) {
        if (row->backend == backend) return row;
    }
    return nullptr;
}

}  // namespace klikomat
