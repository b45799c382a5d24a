#pragma once

#include <X11/Xlib.h>

#include "playback/mouse_input.h"

namespace klikomat {

// Where the pointer is on the screen of root, and which buttons and modifiers
// are down (XQueryPointer's mask): one round trip to the server.
struct PointerState {
    ScreenPoint position;
    unsigned mask = 0;
};

inline PointerState QueryPointer(Display* display, Window root) {
    Window rootReturned = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display, root, &rootReturned, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    return {{rootX, rootY}, mask};
}

}  // namespace klikomat
