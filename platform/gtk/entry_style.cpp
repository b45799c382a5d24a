#include <gtk/gtk.h>

#include "platform/window/entry_style.h"

namespace klikomat {

void UseCompactTextBoxes() {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr) return;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider,
                                    "entry { padding-left: 2px; padding-right: 2px; }"
                                    "combobox button { padding: 2px; }"
                                    // The arrow's usual 16 px leave "M Btn DblClick" 3 px short.
                                    "combobox arrow { min-width: 12px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

void FitDropDownToTexts(wxChoice*) {}

}  // namespace klikomat
