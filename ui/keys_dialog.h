#pragma once

#include <wx/dialog.h>

#include <string>

#include "platform/system/user_settings.h"

class wxFlexGridSizer;
class wxTextCtrl;

namespace klikomat {

// Options > Keys...: the stop, start/stop and hold keys, each chosen by
// pressing it (with Ctrl, Alt, Shift or Super if need be) or a mouse button
// (middle, back, forward) in its field, and each with Clear for none.
// bindCommand: on a desktop that grabs no key for programs, the Klikomat
// command whose verbs the box tells the user to bind to the keys instead
// (the lines follow the keys chosen); empty elsewhere.
class KeysDialog : public wxDialog {
public:
    KeysDialog(wxWindow* owner, const UserRunKeys& keys, const std::string& bindCommand = {});

    const UserRunKeys& Keys() const { return m_keys; }

private:
    void AddKeyField(int fieldId, int clearId, const char* label, std::string& key, bool stopKey);
    void ShowBindLines();

    UserRunKeys m_keys;
    std::string m_bindCommand;
    wxFlexGridSizer* m_rows = nullptr;
    wxTextCtrl* m_bindLines = nullptr;
};

// The name a run key takes (ParseRunKeyName) for a key pressed with these
// modifiers (wxMOD_*), a toolkit key code; empty for a key that has none here.
std::string RunKeyNameOfPress(int keyCode, int modifiers);

}  // namespace klikomat
