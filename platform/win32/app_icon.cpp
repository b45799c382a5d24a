#include <windows.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>

#include "platform/window/app_icon.h"

namespace klikomat {

namespace {

// The executable's own icon group (res/Klikomat.rc), rendered from the same
// drawing as the other systems' images: the window needs no image reader.
constexpr wchar_t kIconResource[] = L"#128";

}  // namespace

wxIcon AppIcon32() {
    return wxIcon(kIconResource, wxBITMAP_TYPE_ICO_RESOURCE, 32, 32);
}

wxIconBundle AppIcons() {
    return wxIconBundle(kIconResource, GetModuleHandleW(nullptr));
}

}  // namespace klikomat
