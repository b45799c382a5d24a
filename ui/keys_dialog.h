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
class KeysDialog : public wxDialog {
public:
    KeysDialog(wxWindow* owner, const UserRunKeys& keys);

    const UserRunKeys& Keys() const { return m_keys; }

private:
    void AddKeyField(int fieldId, int clearId, const char* label, std::string& key, bool stopKey);

    UserRunKeys m_keys;
    wxFlexGridSizer* m_rows = nullptr;
};

// The name a run key takes (ParseRunKeyName) for a key pressed with these
// modifiers (wxMOD_*), a toolkit key code; empty for a key that has none here.
std::string RunKeyNameOfPress(int keyCode, int modifiers);

}  // namespace klikomat
