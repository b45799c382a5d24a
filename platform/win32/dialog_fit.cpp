#include <windows.h>
#include <wx/dialog.h>

#include "platform/window/dialog_fit.h"
#include "platform/win32/wide_text.h"

namespace klikomat {

// Windows sizes and places its common dialogs on the parent's monitor itself.
void FitOnParentsMonitor(wxDialog&) {}

// The caption holds the title in the caption font, the close button, the
// frame's edges on both sides and room for the system's own margins.
void FitTitle(wxDialog& dialog) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    const std::wstring title = WideText(dialog.GetTitle().utf8_string());
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ before = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &text);
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    const int edges = 2 * (GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    const int needed = text.cx + 2 * GetSystemMetrics(SM_CXSIZE) + edges + GetSystemMetrics(SM_CXSMICON);
    const wxSize size = dialog.GetSize();
    if (size.x < needed) dialog.SetSize(needed, size.y);
}

}  // namespace klikomat
