/*
 * Passes the keyval of key presses on the process's GTK widgets to a callback, through an emission
 * hook that holds a raw pointer to the heap-allocated Hook until the destructor.
 */
#include <gtk/gtk.h>

#include "platform/keys/key_press_hook.h"

namespace klikomat {

struct KeyPressHook::Hook {
    // Runs at every emission of "key-press-event", on whichever widget.
    static gboolean OnEmission(GSignalInvocationHint*, guint count, const GValue* parameters, gpointer data) {
        if (count >= 2) {
            const auto* event = static_cast<const GdkEvent*>(g_value_get_boxed(&parameters[1]));
            if (event != nullptr && event->type == GDK_KEY_PRESS) {
                // One key press can be emitted on several widgets in turn, the window and then its
                // focus widget, so this may run more than once for it.
                static_cast<Hook*>(data)->onPress(event->key.keyval);
            }
        }
        return TRUE;  // stays installed
    }

    std::function<void(unsigned long)> onPress;
    guint signal = 0;
    gulong id = 0;
};

KeyPressHook::KeyPressHook(std::function<void(unsigned long symbol)> onPress)
    : m_hook(std::make_unique<Hook>()) {
    m_hook->onPress = std::move(onPress);
    // The signal exists once the widget class does.
    gpointer widgetClass = g_type_class_ref(GTK_TYPE_WIDGET);
    m_hook->signal = g_signal_lookup("key-press-event", GTK_TYPE_WIDGET);
    m_hook->id = g_signal_add_emission_hook(m_hook->signal, 0, Hook::OnEmission, m_hook.get(), nullptr);
    g_type_class_unref(widgetClass);
}

KeyPressHook::~KeyPressHook() {
    // Comes before m_hook is freed, so no emission reaches a dead Hook.
    g_signal_remove_emission_hook(m_hook->signal, m_hook->id);
}

}  // namespace klikomat
