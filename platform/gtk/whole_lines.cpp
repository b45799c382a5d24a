#include <gtk/gtk.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

#include "platform/window/whole_lines.h"

namespace klikomat {

namespace {

constexpr int kLinesPerNotch = 3;

struct WholeLines {
    GtkAdjustment* scroll = nullptr;
    int lineHeight = 1;
    double wheel = 0;  // smooth wheel movement not yet turned into notches
};

// The toolkit scrolls a wheel notch by a share of the page, which cuts lines;
// here a notch moves the first line shown by whole lines.
gboolean OnWheel(GtkWidget*, GdkEvent* any, gpointer data) {
    if (gdk_event_get_event_type(any) != GDK_SCROLL) return FALSE;
    auto& lines = *static_cast<WholeLines*>(data);
    GdkScrollDirection direction;
    double notches = 0;
    double dx = 0;
    double dy = 0;
    if (gdk_event_get_scroll_direction(any, &direction)) {
        notches = direction == GDK_SCROLL_UP ? -1 : direction == GDK_SCROLL_DOWN ? 1 : 0;
    } else if (gdk_event_get_scroll_deltas(any, &dx, &dy)) {
        lines.wheel += dy;
        notches = std::trunc(lines.wheel);
        lines.wheel -= notches;
    }
    if (notches == 0) return FALSE;

    // The last position that starts a line; past it the end would show with
    // a line cut at the top.
    const double end = gtk_adjustment_get_upper(lines.scroll) - gtk_adjustment_get_page_size(lines.scroll);
    const double lastStart = std::max(0.0, std::floor(end / lines.lineHeight) * lines.lineHeight);
    const double first = std::round(gtk_adjustment_get_value(lines.scroll) / lines.lineHeight);
    gtk_adjustment_set_value(lines.scroll,
                             std::clamp((first + notches * kLinesPerNotch) * lines.lineHeight, 0.0, lastStart));
    return TRUE;
}

void Forget(gpointer data) { delete static_cast<WholeLines*>(data); }

}  // namespace

void ShowWholeLinesOnly(wxTextCtrl* box) {
    GtkWidget* outer = static_cast<GtkWidget*>(box->GetHandle());
    GtkWidget* view = GTK_IS_BIN(outer) ? gtk_bin_get_child(GTK_BIN(outer)) : nullptr;
    if (view == nullptr || !GTK_IS_TEXT_VIEW(view)) return;

    PangoLayout* sample = gtk_widget_create_pango_layout(view, "Xg");
    int width = 0;
    int lineHeight = 0;
    pango_layout_get_pixel_size(sample, &width, &lineHeight);
    g_object_unref(sample);
    if (lineHeight <= 0) return;

    // Scrolling by keys follows the cursor's line with the least movement,
    // which keeps whole lines once the box is a whole number of lines high.
    const int margins = gtk_text_view_get_top_margin(GTK_TEXT_VIEW(view)) +
                        gtk_text_view_get_bottom_margin(GTK_TEXT_VIEW(view));
    const wxSize size = box->GetSize();
    const int wholeLines = std::max(1, (size.y - margins) / lineHeight);
    box->SetSize(size.x, wholeLines * lineHeight + margins);

    auto* lines = new WholeLines{gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view)), lineHeight};
    g_object_set_data_full(G_OBJECT(view), "klikomat-whole-lines", lines, Forget);
    // Ahead of the toolkit's own wheel handling, which runs on "scroll-event".
    g_signal_connect(view, "event", G_CALLBACK(OnWheel), lines);
}

}  // namespace klikomat
