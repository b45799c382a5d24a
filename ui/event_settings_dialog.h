#pragma once

#include <wx/dialog.h>

#include "model/program_extensions.h"
#include "res/resource_ids.h"

class wxStaticText;

namespace klikomat {

// The status text while the main window waits for the click that ends a drag.
inline constexpr char kTeachingDragEndText[] = "Click where the drag ends";

// Options > Event Settings: what one event has beyond the main window's boxes:
// its hold and variations, a scroll's notches, a drag's end and whether it acts
// where the pointer is. The notches and the end are open only to the actions
// that use them. OK and Set End close it only when every open box holds a value
// in its range; otherwise a message names the box and the box gets the keyboard.
class EventSettingsDialog : public wxDialog {
public:
    // What ShowModal returns when Set End closed the box, its values taken as
    // OK takes them: the owner then teaches the end and opens the box again.
    static constexpr int kSetDragEnd = IDC_SET_DRAG_END;

    EventSettingsDialog(wxWindow* owner, int eventNumber, const EventExtras& extras);

    // The extras given, with the boxes' values once OK or Set End has closed the box.
    const EventExtras& Extras() const { return m_extras; }

    bool TransferDataFromWindow() override;

private:
    wxStaticText* AddLabel(wxSizer* rows, const char* text);
    void AddBox(wxSizer* rows, wxStaticText* label, wxWindow* box, bool open);
    void OnSetDragEnd();

    int m_eventNumber;
    EventExtras m_extras;
};

}  // namespace klikomat
