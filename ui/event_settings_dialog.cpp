/*
 * Builds a modal dialog from two tables of fields and reads it back through the same tables. Each
 * row ties a control id to a member of EventExtras, so the constructor and TransferDataFromWindow
 * agree on which box holds which value. The constructor greys the boxes that the event's action
 * does not use, and reading skips greyed boxes. OK and Set End both go through validation and
 * TransferDataFromWindow, and only a complete read replaces m_extras.
 */
#include "ui/event_settings_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>

#include "model/extended_actions.h"
#include "model/seconds_text.h"
#include "platform/window/dialog_fit.h"
#include "ui/widgets/number_box.h"

namespace klikomat {

namespace {

struct CountField {
    int id;
    const char* label;
    // A pointer to member: extras.*value reads or writes this row's member in whichever
    // EventExtras is at hand.
    std::int32_t EventExtras::*value;
    std::int32_t min;
    std::int32_t max;
    const char* name;  // in a message: "The hold of event 3 must be ..."
    const char* unit;
    // Decides once, in the constructor, whether the box is open; reading then goes by the box's
    // enabled state. For example, IsScroll opens the notches box for scroll actions only.
    bool (*usedBy)(ExtendedAction);  // nullptr: every action
};

// In tab order.
constexpr CountField kCountFields[] = {
    {IDC_HOLD_MS, "&Hold (ms):", &EventExtras::holdMs, 0, kMaxHoldMs, "hold", "milliseconds", nullptr},
    {IDC_JITTER_PIXELS, "&Position jitter (px):", &EventExtras::jitterPixels, 0, kMaxJitterPixels,
     "position jitter", "pixels", nullptr},
    {IDC_WAIT_JITTER_MS, "&Wait jitter (\xC2\xB1 ms):", &EventExtras::waitJitterMs, 0, kMaxWaitJitterMs,
     "wait jitter", "milliseconds", nullptr},
    {IDC_NOTCHES, "Scroll &notches:", &EventExtras::notches, 1, kMaxNotches, "scroll", "notches", IsScroll},
};

// Has no range of its own, because a coordinate may be any 16-bit value, negative ones included.
struct EndField {
    int id;
    const char* label;
    std::int16_t EventExtras::*value;
    const char* name;
};

constexpr EndField kEndFields[] = {
    {IDC_DRAG_END_X, "Drag end &X:", &EventExtras::toX, "drag's end X"},
    {IDC_DRAG_END_Y, "Drag end &Y:", &EventExtras::toY, "drag's end Y"},
};

}  // namespace

EventSettingsDialog::EventSettingsDialog(wxWindow* owner, int eventNumber, const EventExtras& extras)
    : wxDialog(owner, IDD_EVENT_SETTINGS, wxString::Format("Event %d Settings", eventNumber)),
      m_eventNumber(eventNumber),
      m_extras(extras) {
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* rows = new wxFlexGridSizer(2, border, 2 * border);
    // Created in tab order: each label right before its box, so that its letter reaches the box.
    for (const CountField& field : kCountFields) {
        wxStaticText* label = AddLabel(rows, field.label);
        // The text made from max is the longest number the row accepts, as -32768 is for the
        // coordinates below.
        AddBox(rows, label,
               CreateNumberBox(this, field.id, std::to_string(extras.*field.value), std::to_string(field.max)),
               field.usedBy == nullptr || field.usedBy(extras.action));
    }
    const bool drag = IsDrag(extras.action);
    for (const EndField& field : kEndFields) {
        wxStaticText* label = AddLabel(rows, field.label);
        AddBox(rows, label,
               CreateNumberBox(this, field.id, std::to_string(extras.*field.value), "-32768", NumberText::Coordinate),
               drag);
    }
    auto* setEnd = new wxButton(this, IDC_SET_DRAG_END, "Set &End");
    // Open for drags only, so kSetDragEnd can come back only for an event that has an end to
    // teach.
    setEnd->Enable(drag);
    setEnd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetDragEnd(); });
    // Fills the label column of the two-column grid, so that the button lands under the boxes.
    rows->AddSpacer(0);
    rows->Add(setEnd, wxSizerFlags().Expand());
    auto* atPointer = new wxCheckBox(this, IDC_AT_POINTER, "Where the pointer &is");
    atPointer->SetValue(extras.atPointer);

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(rows, wxSizerFlags().Border(wxLEFT | wxTOP | wxRIGHT, 2 * border));
    layout->Add(atPointer, wxSizerFlags().Border(wxALL, 2 * border));
    layout->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL));
    SetSizerAndFit(layout);
    FitTitle(*this);
    // Fixed at the size its text needs.
    SetSizeHints(GetSize(), GetSize());
    // Centred last, once the size is final.
    CentreOnParent(wxBOTH);

    // The first row has no usedBy, so its box is open for every action and can take the focus.
    auto* first = static_cast<wxTextCtrl*>(FindWindow(kCountFields[0].id));
    first->SetFocus();
    first->SelectAll();
}

wxStaticText* EventSettingsDialog::AddLabel(wxSizer* rows, const char* text) {
    auto* label = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text));
    rows->Add(label, wxSizerFlags().CentreVertical());
    return label;
}

// A box the event's action does not use is greyed with its label.
void EventSettingsDialog::AddBox(wxSizer* rows, wxStaticText* label, wxWindow* box, bool open) {
    label->Enable(open);
    box->Enable(open);
    rows->Add(box, wxSizerFlags().Expand());
}

void EventSettingsDialog::OnSetDragEnd() {
    // Does the checks wxDialog does for OK, but ends with its own code. A refused value leaves the
    // dialog open, with the message already shown.
    if (Validate() && TransferDataFromWindow()) EndModal(kSetDragEnd);
}

// Reads into a copy and stores it only at the end. If the hold is good but the wait jitter is
// refused, m_extras still has the old hold. Returning false is what keeps the dialog open.
bool EventSettingsDialog::TransferDataFromWindow() {
    EventExtras read = m_extras;
    const std::string event = " of event " + std::to_string(m_eventNumber);
    // A closed box keeps its value: the action does not use it.
    for (const CountField& field : kCountFields) {
        auto* box = static_cast<wxTextCtrl*>(FindWindow(field.id));
        if (!box->IsEnabled()) continue;
        const std::optional<std::int64_t> number = ParseCount(BoxText(box), field.max);
        // Text that gives no number and a number below min get the same message. The second test
        // matters for notches, whose min is 1: a 0 is refused there, while the other rows accept
        // it.
        if (!number || *number < field.min) {
            RefuseBoxValue(this, box,
                           std::string("The ") + field.name + event + " must be a whole number of " + field.unit +
                               " from " + std::to_string(field.min) + " to " + std::to_string(field.max));
            return false;
        }
        read.*field.value = static_cast<std::int32_t>(*number);
    }
    for (const EndField& field : kEndFields) {
        auto* box = static_cast<wxTextCtrl*>(FindWindow(field.id));
        if (!box->IsEnabled()) continue;
        const std::optional<std::int16_t> coordinate = ParseCoordinate(BoxText(box));
        if (!coordinate) {
            RefuseBoxValue(this, box,
                           std::string("The ") + field.name + event + " must be a whole number from -32768 to 32767");
            return false;
        }
        read.*field.value = *coordinate;
    }
    // Read without a test, since the check box is open for every action and either state is valid.
    read.atPointer = static_cast<wxCheckBox*>(FindWindow(IDC_AT_POINTER))->GetValue();
    m_extras = read;
    return true;
}

}  // namespace klikomat
