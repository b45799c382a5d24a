/*
 * Asks how long a run should last and hands back at most one limit. The constructor shows the
 * program's current limits and picks the matching radio button; from then on, typing in a box
 * picks the button beside it. On OK the toolkit calls TransferDataFromWindow, which reads only the
 * box of the chosen button and either stores the result or refuses it and keeps the dialog open.
 * Rounds() and DurationMs() give the choice only after that call has succeeded.
 */
#include "ui/repeat_dialog.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>

#include "model/program_extensions.h"
#include "model/seconds_text.h"
#include "res/resource_ids.h"
#include "ui/widgets/number_box.h"

namespace klikomat {

RepeatDialog::RepeatDialog(wxWindow* owner, std::int32_t rounds, std::int64_t durationMs)
    : wxDialog(owner, IDD_REPEAT, "Repeat") {
    // Created in tab order: each box right after its choice.
    m_untilStopped = new wxRadioButton(this, IDC_REPEAT_UNTIL_STOPPED, "&Until stopped", wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
    m_forRounds = new wxRadioButton(this, IDC_REPEAT_FOR_ROUNDS, "For a number of &rounds:");
    m_roundsBox = CreateNumberBox(this, IDC_ROUNDS, rounds > 0 ? std::to_string(rounds) : std::string(),
                                  std::to_string(kMaxRounds));
    m_forSeconds = new wxRadioButton(this, IDC_REPEAT_FOR_SECONDS, "For a number of &seconds:");
    // Sized for one millisecond under the maximum, a value that needs all three decimals when the
    // maximum is a whole number of seconds.
    m_secondsBox = CreateNumberBox(this, IDC_SECONDS, durationMs > 0 ? FormatSeconds(durationMs) : std::string(),
                                   FormatSeconds(kMaxDurationMs - 1), NumberText::Decimals);

    auto* choices = new wxFlexGridSizer(2, wxSizerFlags::GetDefaultBorder(), 2 * wxSizerFlags::GetDefaultBorder());
    choices->Add(m_untilStopped, wxSizerFlags().CentreVertical());
    // Fills the empty cell beside "Until stopped"; without it the rounds button would land in the
    // second column.
    choices->AddSpacer(0);
    choices->Add(m_forRounds, wxSizerFlags().CentreVertical());
    choices->Add(m_roundsBox, wxSizerFlags().Expand());
    choices->Add(m_forSeconds, wxSizerFlags().CentreVertical());
    choices->Add(m_secondsBox, wxSizerFlags().Expand());
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(choices, wxSizerFlags().Border(wxALL, 2 * wxSizerFlags::GetDefaultBorder()));
    layout->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL));
    SetSizerAndFit(layout);
    // Fixed at the size its text needs.
    SetSizeHints(GetSize(), GetSize());
    CentreOnParent(wxBOTH);

    // A program can hold both limits (from a file); the rounds are shown first.
    wxRadioButton* chosen = rounds > 0 ? m_forRounds : durationMs > 0 ? m_forSeconds : m_untilStopped;
    chosen->SetValue(true);
    chosen->SetFocus();
    // Bound after the boxes have their first texts, so filling them cannot move the choice made
    // above.
    ChooseWhenTypedIn(m_roundsBox, m_forRounds);
    ChooseWhenTypedIn(m_secondsBox, m_forSeconds);
}

void RepeatDialog::ChooseWhenTypedIn(wxTextCtrl* box, wxRadioButton* choice) {
    box->Bind(wxEVT_TEXT, [choice](wxCommandEvent& event) {
        choice->SetValue(true);
        event.Skip();
    });
}

// Works on locals until the chosen box has passed, so a refused OK leaves the stored limits
// untouched. Whatever stands in the box of a choice not taken is ignored.
bool RepeatDialog::TransferDataFromWindow() {
    std::int32_t rounds = 0;
    std::int64_t durationMs = 0;
    if (m_forRounds->GetValue()) {
        const std::optional<std::int64_t> number = ParseCount(BoxText(m_roundsBox), kMaxRounds);
        // Zero is refused like unreadable text, because a stored 0 means that there is no such
        // limit.
        if (!number || *number == 0) {
            RefuseBoxValue(this, m_roundsBox,
                           "The number of rounds must be a whole number from 1 to " + std::to_string(kMaxRounds));
            return false;
        }
        rounds = static_cast<std::int32_t>(*number);
    } else if (m_forSeconds->GetValue()) {
        const std::optional<std::int64_t> milliseconds = ParseSeconds(BoxText(m_secondsBox), kMaxDurationMs);
        if (!milliseconds || *milliseconds == 0) {
            RefuseBoxValue(this, m_secondsBox,
                           "The run's time must be from 0.001 to " + FormatSeconds(kMaxDurationMs) +
                               " seconds, with at most three decimals");
            return false;
        }
        durationMs = *milliseconds;
    }
    m_rounds = rounds;
    m_durationMs = durationMs;
    return true;
}

}  // namespace klikomat
