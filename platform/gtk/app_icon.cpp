/*
 * Builds the program's icons from PNG images embedded in the executable, decoding them anew at
 * each call.
 */
#include "platform/window/app_icon.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "res/app_icon_images.h"

namespace klikomat {

namespace {

wxIcon IconFromPng(const EmbeddedFile& file) {
    // The toolkit registers only the BMP reader by itself.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    // The stream reads the embedded bytes in place, so they must stay valid until the image is
    // decoded.
    wxMemoryInputStream stream(file.data, file.size);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(wxImage(stream, wxBITMAP_TYPE_PNG)));
    return icon;
}

}  // namespace

wxIcon AppIcon32() {
    for (const EmbeddedFile& file : AppIconImages()) {
        if (file.key == 32) return IconFromPng(file);
    }
    // Without an image whose key is 32 the caller gets an empty icon, for which IsOk() is false.
    return wxIcon();
}

wxIconBundle AppIcons() {
    wxIconBundle icons;
    for (const EmbeddedFile& file : AppIconImages()) {
        if (file.key <= kLargestWindowIcon) icons.AddIcon(IconFromPng(file));
    }
    return icons;
}

}  // namespace klikomat
