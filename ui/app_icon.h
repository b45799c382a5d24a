#pragma once

#include <wx/iconbndl.h>

namespace klikomat {

// The application icon at every size the build renders (16 to 256 pixels),
// for the window manager to choose from.
wxIconBundle AppIcons();
// The 32 x 32 image, for the About button and the information boxes.
wxIcon AppIcon32();

}  // namespace klikomat
