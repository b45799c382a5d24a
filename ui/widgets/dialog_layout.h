#pragma once

#include <wx/icon.h>
#include <wx/window.h>

#include "res/dialog_templates.h"

namespace klikomat {

// Creates the controls of a template on parent, in template order (which is
// the tab order), at their places in dialog units. Each control gets its
// template number as its window id; FindWindow(id) finds it.
void CreateControls(wxWindow* parent, const DialogTemplate& dialog, const wxIcon& icon);

// The client size of a template in pixels.
wxSize DialogClientSize(wxWindow* parent, const DialogTemplate& dialog);

}  // namespace klikomat
