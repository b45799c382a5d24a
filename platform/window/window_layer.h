#pragma once

class wxTopLevelWindow;

namespace klikomat {

// Puts a top-level window into the layer above normal windows, or back. The
// window keeps its place and size; a change of layer also raises it.
void SetTopmost(wxTopLevelWindow* window, bool topmost);

}  // namespace klikomat
