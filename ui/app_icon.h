#pragma once

#include <wx/iconbndl.h>

namespace klikomat {

// The application icon, 32 x 32 and 16 x 16.
wxIconBundle AppIcons();
wxIcon AppIcon32();

}  // namespace klikomat
