#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <stdexcept>
#include <string>

#include "tests/support/cross_shape.h"

namespace klikomat::testing {

// The pointer's shape on a display, as the server shows it, read through XFixes.
class PointerShape {
public:
    explicit PointerShape(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
        int event = 0;
        int error = 0;
        if (m_display == nullptr || !XFixesQueryExtension(m_display, &event, &error)) {
            throw std::runtime_error("no XFixes on display " + display);
        }
    }
    ~PointerShape() { XCloseDisplay(m_display); }
    PointerShape(const PointerShape&) = delete;
    PointerShape& operator=(const PointerShape&) = delete;

    // A cross-hair, by its name in a cursor theme or, for a cursor with no
    // name (the cursor font's), by its shape: lines through the hot spot
    // across the image, and nothing on its diagonal away from them.
    bool IsCrossHair() {
        XFixesCursorImage* image = XFixesGetCursorImage(m_display);
        if (image == nullptr) return false;
        const std::string name = image->name != nullptr ? image->name : "";
        bool cross = name == "crosshair" || name == "cross" || name == "tcross";
        if (name.empty()) cross = CrossShaped(*image);
        XFree(image);
        return cross;
    }

    std::string Name() {
        XFixesCursorImage* image = XFixesGetCursorImage(m_display);
        if (image == nullptr) return "";
        const std::string name = image->name != nullptr ? image->name : "";
        XFree(image);
        return name;
    }

private:
    static bool Opaque(const XFixesCursorImage& image, int x, int y) {
        return (image.pixels[y * image.width + x] >> 24) >= 0x80;
    }

    static bool CrossShaped(const XFixesCursorImage& image) {
        return testing::CrossShaped(image.width, image.height, image.xhot, image.yhot,
                                    [&](int x, int y) { return Opaque(image, x, y); });
    }

    Display* m_display;
};

}  // namespace klikomat::testing
