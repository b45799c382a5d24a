#pragma once

#include <wx/iconbndl.h>

namespace klikomat {

// The window's own icons go up to this size. Larger ones are for launchers,
// which find them in the icon theme; on the window they would cost every
// start a quarter of a megabyte per copy, and the X server a pixmap of it.
inline constexpr int kLargestWindowIcon = 64;

// The application icon at the sizes the build renders up to
// kLargestWindowIcon (16 to 64 pixels), for the window manager to choose from.
wxIconBundle AppIcons();
// The 32 x 32 image, for the About button and the information boxes.
wxIcon AppIcon32();

}  // namespace klikomat
