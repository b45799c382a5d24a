#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>
#include <wx/choice.h>

#include <cstdlib>
#include <string_view>

#include "platform/window/entry_style.h"

extern "C" void klikomat_window_pictures_register_resource(void);

namespace klikomat {

namespace {

constexpr char kCompactStyle[] =
    "entry { padding-left: 2px; padding-right: 2px; }"
    "combobox button { padding: 2px; }"
    // The arrow's usual 16 px leave "M Btn DblClick" 3 px short.
    "combobox arrow { min-width: 12px; }";

// The default theme's arrow and check box marks drawn from PNGs: its own are SVGs,
// and the SVG loader (librsvg, libxml2, ICU) would add 8 MB to the window.
// The arrow comes from the icon theme, which draws it at its own size, centred.
constexpr char kPicturesStyle[] =
    "combobox arrow { -gtk-icon-source: -gtk-icontheme('klikomat-pan-down-symbolic'); }"
    "check:checked { -gtk-icon-source: "
    "-gtk-recolor(url('resource:///org/gtk/libgtk/theme/Adwaita/assets/check-symbolic.symbolic.png')); }"
    "check:indeterminate { -gtk-icon-source: "
    "-gtk-recolor(url('resource:///org/gtk/libgtk/theme/Adwaita/assets/dash-symbolic.symbolic.png')); }";

// Other themes keep their own pictures.
bool UsesDefaultTheme() {
    gchar* theme = nullptr;
    gchar* icons = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme, "gtk-icon-theme-name", &icons, nullptr);
    const char* forced = std::getenv("GTK_THEME");
    const bool adwaita = std::string_view(theme != nullptr ? theme : "") == "Adwaita" &&
                         std::string_view(icons != nullptr ? icons : "") == "Adwaita" &&
                         (forced == nullptr || std::string_view(forced).starts_with("Adwaita"));
    g_free(theme);
    g_free(icons);
    return adwaita;
}

void AddStyle(GdkScreen* screen, const char* css) {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

}  // namespace

void UseCompactTextBoxes() {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr) return;
    AddStyle(screen, kCompactStyle);
    if (UsesDefaultTheme()) {
        static const bool registered = (klikomat_window_pictures_register_resource(), true);
        (void)registered;
        gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_screen(screen), "/io/github/klikomat/Klikomat/icons");
        AddStyle(screen, kPicturesStyle);
    }
}

void FitDropDownToTexts(wxChoice* list) {
    // GTK opens the list with the chosen text over the box; on Wayland the
    // compositor then keeps it on the output by cutting it (a blank slot on
    // top, the last texts behind a scroll arrow). In columns of one it opens
    // below the box, or above where there is no room below.
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
        gtk_combo_box_set_wrap_width(GTK_COMBO_BOX(list->GetHandle()), 1);
    }
}

}  // namespace klikomat
