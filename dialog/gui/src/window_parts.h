#pragma once
// What the windows of vezel4-print --gui have in common: their title, spacing and border, their
// labels and margins, and a window answered by its button or by closing it.

#include <gtk/gtk.h>

#include <string>

#include "connections.h"
#include "dialog/translation.h"

namespace vezel4::gui::detail {

// The windows' title, in the user's language (dialog/translation.h).
inline const char* windowTitle() { return dialog::tr("Print with Vezel4"); }
inline constexpr int kSpacing = 12;  // between the parts of a window
inline constexpr int kBorder = 18;   // around a window's content

// A label at the start of its cell, in the window's text colour or dimmed.
inline GtkWidget* textLabel(const std::string& text, bool dim = false) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  if (dim) gtk_widget_add_css_class(label, "dim-label");
  return label;
}

inline void setMargins(GtkWidget* widget, int vertical, int horizontal) {
  gtk_widget_set_margin_top(widget, vertical);
  gtk_widget_set_margin_bottom(widget, vertical);
  gtk_widget_set_margin_start(widget, horizontal);
  gtk_widget_set_margin_end(widget, horizontal);
}

// Connects the click of `button` and the close request of `window` to owner->dismiss().
template <class Owner>
void connectDismissal(Connections& connections, GtkWidget* button, GtkWindow* window,
                      Owner* owner) {
  connections.connect(
      button, "clicked", +[](GtkButton*, gpointer data) { static_cast<Owner*>(data)->dismiss(); },
      owner);
  connections.connect(
      window, "close-request",
      +[](GtkWindow*, gpointer data) -> gboolean {
        static_cast<Owner*>(data)->dismiss();
        return TRUE;
      },
      owner);
}

}  // namespace vezel4::gui::detail
