#pragma once

#include <cstdint>

#include <wx/dialog.h>

class wxRadioButton;
class wxTextCtrl;

namespace klikomat {

// Options > Repeat: how long a run goes on, until stopped, for a number of
// rounds or for a time. OK closes it only when the chosen choice's box holds
// a value in range; otherwise a message says why and the box gets the keyboard.
class RepeatDialog : public wxDialog {
public:
    // rounds and durationMs as the program holds them (0: no such limit).
    RepeatDialog(wxWindow* owner, std::int32_t rounds, std::int64_t durationMs);

    // The chosen limit once OK has closed the box; the other one is 0.
    std::int32_t Rounds() const { return m_rounds; }
    std::int64_t DurationMs() const { return m_durationMs; }

    bool TransferDataFromWindow() override;

private:
    // Typing in a choice's box chooses it.
    void ChooseWhenTypedIn(wxTextCtrl* box, wxRadioButton* choice);

    wxRadioButton* m_untilStopped;
    wxRadioButton* m_forRounds;
    wxRadioButton* m_forSeconds;
    wxTextCtrl* m_roundsBox;
    wxTextCtrl* m_secondsBox;
    std::int32_t m_rounds = 0;
    std::int64_t m_durationMs = 0;
};

}  // namespace klikomat
