#pragma once
// Pictures of widgets, for screenshots made without a person at the screen.

#include <gtk/gtk.h>

#include <string>

namespace vezel4::gui {

// Runs the main loop until the window of `widget` (realized) has drawn `frames` more frames, a
// redraw asked for before each; false when it has not within 10 seconds. A window shown or changed
// is laid out and drawn in its next frames: afterwards its widgets are where they are drawn.
[[nodiscard]] bool waitForFrames(GtkWidget* widget, int frames);

// Draws `widget` as it stands (it must be mapped and allocated) at its allocated size and writes
// the picture to `path` as PNG. False when the widget has no size or draws nothing, or the file
// cannot be written.
[[nodiscard]] bool saveWidgetPicture(GtkWidget* widget, const std::string& path);

}  // namespace vezel4::gui
