/*
 * Lets the user pick three run keys by pressing them, and turns a toolkit key press into the X
 * name of that key with its modifiers. The dialog edits its own copy of the keys: a press in a
 * field is named by RunKeyNameOfPress, checked, written into that copy and shown. The mouse
 * buttons and Clear end in the same step. When a bind command was given, each choice also rewrites
 * the configuration lines below the fields. The copy changes before OK is pressed, so a caller
 * must look at how the dialog closed before it uses Keys().
 */
#include "ui/keys_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

#include "platform/keys/compositor_bindings.h"
#include "platform/keys/run_key_name.h"
#include "res/resource_ids.h"

namespace klikomat {

namespace {

// The X names of the keys a field takes, by toolkit key code.
struct NamedKey {
    int code;
    const char* name;
};
// Two toolkit codes share the name Print, so either one gives the same run key. Keypad digits have
// names of their own, which keeps KP_5 apart from 5.
constexpr NamedKey kNamedKeys[] = {
    {WXK_PAUSE, "Pause"},     {WXK_SCROLL, "Scroll_Lock"}, {WXK_INSERT, "Insert"},    {WXK_DELETE, "Delete"},
    {WXK_HOME, "Home"},       {WXK_END, "End"},            {WXK_PAGEUP, "Prior"},     {WXK_PAGEDOWN, "Next"},
    {WXK_LEFT, "Left"},       {WXK_RIGHT, "Right"},        {WXK_UP, "Up"},            {WXK_DOWN, "Down"},
    {WXK_SPACE, "space"},     {WXK_BACK, "BackSpace"},     {WXK_PRINT, "Print"},      {WXK_SNAPSHOT, "Print"},
    {WXK_NUMPAD0, "KP_0"},    {WXK_NUMPAD1, "KP_1"},       {WXK_NUMPAD2, "KP_2"},     {WXK_NUMPAD3, "KP_3"},
    {WXK_NUMPAD4, "KP_4"},    {WXK_NUMPAD5, "KP_5"},       {WXK_NUMPAD6, "KP_6"},     {WXK_NUMPAD7, "KP_7"},
    {WXK_NUMPAD8, "KP_8"},    {WXK_NUMPAD9, "KP_9"},
};

// Function keys are numbered by their distance from F1, so WXK_F1 + 4 gives F5. A code outside the
// ranges and the table gives an empty string.
std::string KeyName(int code) {
    if (code >= WXK_F1 && code <= WXK_F24) {
        std::string name(1, 'F');
        name += std::to_string(code - WXK_F1 + 1);
        return name;
    }
    // Key-down events carry a letter's upper-case code whether or not Shift is down, so 'Q'
    // becomes q and Shift shows only as a prefix.
    if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>(code - 'A' + 'a'));
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code) return key.name;
    }
    return {};
}

}  // namespace

std::string RunKeyNameOfPress(int keyCode, int modifiers) {
    const std::string key = KeyName(keyCode);
    // Without this, an unnamed key pressed with Ctrl would come out as a bare "ctrl+".
    if (key.empty()) return {};
    std::string name;
    // The prefixes go on in a fixed order, so a combination has one spelling whichever modifier
    // went down first: Shift, Ctrl and 'A' give ctrl+shift+a.
    if (modifiers & wxMOD_CONTROL) name += "ctrl+";
    if (modifiers & wxMOD_ALT) name += "alt+";
    if (modifiers & wxMOD_SHIFT) name += "shift+";
    if (modifiers & wxMOD_META) name += "super+";
    name += key;
    return name;
}

KeysDialog::KeysDialog(wxWindow* owner, const UserRunKeys& keys, const std::string& bindCommand)
    : wxDialog(owner, IDD_KEYS, "Keys"), m_keys(keys), m_bindCommand(bindCommand) {
    m_rows = new wxFlexGridSizer(3, wxSizerFlags::GetDefaultBorder(), 2 * wxSizerFlags::GetDefaultBorder());
    m_rows->AddGrowableCol(1);
    // Created in tab order: each field, then its Clear.
    AddKeyField(IDC_STOP_KEY, IDC_CLEAR_STOP_KEY, "Stop key:", m_keys.stop, true);
    AddKeyField(IDC_TOGGLE_KEY, IDC_CLEAR_TOGGLE_KEY, "Start/stop key:", m_keys.toggle, false);
    AddKeyField(IDC_HOLD_KEY, IDC_CLEAR_HOLD_KEY, "Hold key:", m_keys.hold, false);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(new wxStaticText(this, wxID_ANY, "Press a key or a mouse button in a field to choose it."),
                wxSizerFlags().Border(wxALL, 2 * wxSizerFlags::GetDefaultBorder()));
    layout->Add(m_rows,
                wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 2 * wxSizerFlags::GetDefaultBorder()));
    if (!m_bindCommand.empty()) {
        // Selectable, so that the lines can be copied into the configuration.
        auto* why = new wxStaticText(this, wxID_ANY,
                                     "This desktop has no global shortcuts for programs. Bind the keys to "
                                     "Klikomat's commands in its configuration instead; for sway or i3:");
        // Wrapped before the sizer measures the dialog, or the text would set the width as one
        // long line.
        why->Wrap(GetCharWidth() * 60);
        layout->Add(why, wxSizerFlags().Border(wxLEFT | wxRIGHT, 2 * wxSizerFlags::GetDefaultBorder()));
        m_bindLines = new wxTextCtrl(this, IDC_BIND_LINES, wxString(), wxDefaultPosition,
                                     wxSize(-1, GetCharHeight() * 5), wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
        layout->Add(m_bindLines, wxSizerFlags().Expand().Border(wxALL, 2 * wxSizerFlags::GetDefaultBorder()));
        ShowBindLines();
    }
    layout->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL));
    SetSizerAndFit(layout);
    // Equal minimum and maximum sizes fix the dialog at its fitted size, so this must follow
    // SetSizerAndFit.
    SetSizeHints(GetSize(), GetSize());
    CentreOnParent(wxBOTH);
    FindWindow(IDC_STOP_KEY)->SetFocus();
}

// Tab, Esc and Enter keep their work in the box: they are no one's run key.
// The stop key takes a plain key alone, as --stop-key does.
void KeysDialog::AddKeyField(int fieldId, int clearId, const char* label, std::string& key, bool stopKey) {
    auto* field = new wxTextCtrl(this, fieldId, wxString::FromUTF8(key), wxDefaultPosition,
                                 wxSize(GetCharWidth() * 20, -1), wxTE_READONLY);
    auto* clear = new wxButton(this, clearId, "Clear");
    m_rows->Add(new wxStaticText(this, wxID_ANY, label), wxSizerFlags().CentreVertical());
    m_rows->Add(field, wxSizerFlags().Expand());
    m_rows->Add(clear);
    // The one place a choice is stored. key refers to a member of m_keys, so the handlers that
    // hold it stay valid as long as the dialog; a reference to a local string would not.
    const auto choose = [this, field, &key](const std::string& name) {
        key = name;
        field->ChangeValue(wxString::FromUTF8(name));
        ShowBindLines();
    };
    field->Bind(wxEVT_KEY_DOWN, [choose, stopKey](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        if (code == WXK_TAB || code == WXK_ESCAPE || code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
            event.Skip();
            return;
        }
        const std::string name = RunKeyNameOfPress(code, stopKey ? wxMOD_NONE : event.GetModifiers());
        // The stop key's name is built without modifiers, so Ctrl+F5 would pass as F5 if the
        // modifiers were not tested here as well. The other fields put ctrl+F5 as a whole to
        // ParseRunKeyName. A refused press is swallowed and the field keeps its earlier choice.
        if (stopKey ? (event.HasAnyModifiers() || !IsStopKeyName(name)) : !ParseRunKeyName(name)) return;
        choose(name);
    });
    if (!stopKey) {
        // The handlers keep only the name's pointer, which is enough for string literals.
        // Modifiers held during the click are not looked at.
        const auto onButton = [field, choose](const wxEventTypeTag<wxMouseEvent>& type, const char* name) {
            field->Bind(type, [choose, name](wxMouseEvent&) { choose(name); });
        };
        onButton(wxEVT_MIDDLE_DOWN, "Button2");
        onButton(wxEVT_AUX1_DOWN, "Button8");
        onButton(wxEVT_AUX2_DOWN, "Button9");
    }
    clear->Bind(wxEVT_BUTTON, [choose](wxCommandEvent&) { choose({}); });
}

void KeysDialog::ShowBindLines() {
    // The box exists only when a bind command was given, yet every choice calls this method.
    if (m_bindLines == nullptr) return;
    m_bindLines->ChangeValue(
        wxString::FromUTF8(SwayBindLines(m_bindCommand, m_keys.stop, m_keys.toggle, m_keys.hold)));
}

}  // namespace klikomat
