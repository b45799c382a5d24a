#include "tests/gui/gui_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <map>

namespace klikomat::testing {
namespace {

// The window's icon images as the window manager reads them from
// _NET_WM_ICON: width x height -> the number of pixels that are not fully
// transparent.
std::map<std::pair<long, long>, long> WindowIconImages(const std::string& title) {
    std::map<std::pair<long, long>, long> images;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return images;
    auto property = [&](Window window, const char* name, Atom type, unsigned long& count) -> unsigned char* {
        Atom actual = None;
        int format = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 24, False, type, &actual,
                           &format, &count, &after, &data);
        return data;
    };
    unsigned long clients = 0;
    auto* list = reinterpret_cast<Window*>(
        property(DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW, clients));
    for (unsigned long i = 0; i < clients && images.empty(); ++i) {
        unsigned long length = 0;
        unsigned char* name = property(list[i], "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False), length);
        const bool match = name && std::string(reinterpret_cast<char*>(name), length) == title;
        if (name) XFree(name);
        if (!match) continue;
        unsigned long items = 0;
        // Format 32 properties come as longs: width, height, then ARGB pixels.
        auto* icon = reinterpret_cast<long*>(property(list[i], "_NET_WM_ICON", XA_CARDINAL, items));
        for (unsigned long at = 0; icon && at + 2 <= items;) {
            const long width = icon[at];
            const long height = icon[at + 1];
            at += 2;
            long opaque = 0;
            for (long p = 0; p < width * height && at < items; ++p, ++at) {
                if ((static_cast<unsigned long>(icon[at]) >> 24) != 0) ++opaque;
            }
            images[{width, height}] = opaque;
        }
        if (icon) XFree(icon);
    }
    if (list) XFree(list);
    XCloseDisplay(display);
    return images;
}

// Up to 64 pixels: the larger pictures are the icon theme's, for launchers.
TEST_F(MainWindowTest, TheWindowOffersItsIconDrawnAtEverySizeUpTo64) {
    std::map<std::pair<long, long>, long> images;
    ASSERT_TRUE(PumpUntil([&] { return !(images = WindowIconImages("Klikomat 1.0")).empty(); }));
    std::vector<long> sizes;
    for (const auto& [size, opaque] : images) {
        EXPECT_EQ(size.first, size.second);
        // The drawing fills much of the square, and its corners stay clear.
        EXPECT_GT(opaque, size.first * size.second / 4) << size.first;
        EXPECT_LT(opaque, size.first * size.second) << size.first;
        sizes.push_back(size.first);
    }
    EXPECT_EQ(sizes, (std::vector<long>{16, 32, 48, 64}));
}

}  // namespace
}  // namespace klikomat::testing
