#pragma once
// Pictures of widgets, for screenshots made without a person at the screen.

#include <gtk/gtk.h>

#include <string>

namespace vezel4::gui {

// Draws `widget` as it stands (it must be mapped and allocated) at its allocated size and writes
// the picture to `path` as PNG. False when the widget has no size or draws nothing, or the file
// cannot be written.
[[nodiscard]] bool saveWidgetPicture(GtkWidget* widget, const std::string& path);

}  // namespace vezel4::gui
