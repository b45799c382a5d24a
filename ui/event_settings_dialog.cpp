#include "ui/event_timing_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>

#include "model/seconds_text.h"
#include "res/resource_ids.h"
#include "ui/widgets/number_box.h"

namespace klikomat {

namespace {

struct TimingField {
    int id;
    const char* label;
    std::int32_t EventExtras::*value;
    std::int32_t max;
    const char* name;  // in a message: "The hold of event 3 must be ..."
    const char* unit;
};

// In tab order.
constexpr TimingField kTimingFields[] = {
    {IDC_HOLD_MS, "&Hold (ms):", &EventExtras::holdMs, kMaxHoldMs, "hold", "milliseconds"},
    {IDC_JITTER_PIXELS, "&Position jitter (px):", &EventExtras::jitterPixels, kMaxJitterPixels, "position jitter",
     "pixels"},
    {IDC_WAIT_JITTER_MS, "&Wait jitter (\xC2\xB1 ms):", &EventExtras::waitJitterMs, kMaxWaitJitterMs, "wait jitter",
     "milliseconds"},
};

}  // namespace

EventTimingDialog::EventTimingDialog(wxWindow* owner, int eventNumber, const EventExtras& extras)
    : wxDialog(owner, IDD_EVENT_TIMING, wxString::Format("Event %d Timing", eventNumber)),
      m_eventNumber(eventNumber),
      m_extras(extras) {
    auto* rows = new wxFlexGridSizer(2, wxSizerFlags::GetDefaultBorder(), 2 * wxSizerFlags::GetDefaultBorder());
    for (const TimingField& field : kTimingFields) {
        rows->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(field.label)), wxSizerFlags().CentreVertical());
        rows->Add(CreateNumberBox(this, field.id, std::to_string(extras.*field.value), std::to_string(field.max)),
                  wxSizerFlags().Expand());
    }
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(rows, wxSizerFlags().Border(wxALL, 2 * wxSizerFlags::GetDefaultBorder()));
    layout->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL));
    SetSizerAndFit(layout);
    // Fixed at the size its text needs.
    SetSizeHints(GetSize(), GetSize());
    CentreOnParent(wxBOTH);

    auto* first = static_cast<wxTextCtrl*>(FindWindow(kTimingFields[0].id));
    first->SetFocus();
    first->SelectAll();
}

bool EventTimingDialog::TransferDataFromWindow() {
    EventExtras read = m_extras;
    for (const TimingField& field : kTimingFields) {
        auto* box = static_cast<wxTextCtrl*>(FindWindow(field.id));
        const std::optional<std::int64_t> number = ParseCount(BoxText(box), field.max);
        if (!number) {
            RefuseBoxValue(this, box,
                           std::string("The ") + field.name + " of event " + std::to_string(m_eventNumber) +
                               " must be a whole number of " + field.unit + " from 0 to " + std::to_string(field.max));
            return false;
        }
        read.*field.value = static_cast<std::int32_t>(*number);
    }
    m_extras = read;
    return true;
}

}  // namespace klikomat
