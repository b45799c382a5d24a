#pragma once

#include <wx/dialog.h>

#include "res/dialog_templates.h"

namespace klikomat {

// A modal box of a template with a text in its read-only text box, centred over
// its owner. OK, Enter, Esc and the close box close it; OK has the focus.
class CInfoBox : public wxDialog {
protected:
    CInfoBox(wxWindow* owner, const DialogTemplate& layout, const char* text);

private:
    void OnCharHook(wxKeyEvent& event);
};

class CAboutBox : public CInfoBox {
public:
    explicit CAboutBox(wxWindow* owner);
};

class CHelpBox : public CInfoBox {
public:
    explicit CHelpBox(wxWindow* owner);
};

// The texts of the two boxes, paragraphs separated by CR LF.
extern const char kAboutText[];
extern const char kHelpText[];

}  // namespace klikomat
