#pragma once

#include <wx/dialog.h>

#include "model/program_extensions.h"

class wxTextCtrl;

namespace klikomat {

// Options > Event Timing: the hold and the two variations of one event. OK
// closes it only when every box holds a whole number in its range; otherwise
// a message names the box and the box gets the keyboard.
class EventTimingDialog : public wxDialog {
public:
    EventTimingDialog(wxWindow* owner, int eventNumber, const EventExtras& extras);

    // The extras given, with the boxes' values once OK has closed the box.
    const EventExtras& Extras() const { return m_extras; }

    bool TransferDataFromWindow() override;

private:
    int m_eventNumber;
    EventExtras m_extras;
};

}  // namespace klikomat
