/*
 * Waits until a widget has really been painted, then renders it into a PNG file. Both functions
 * drive or query live GTK objects, so the widget has to be realized and laid out, and waiting
 * comes before saving.
 */
#include "gui/snapshot.h"

#include <chrono>

#include "connections.h"
#include "gui/gobject_ptr.h"

namespace vezel4::gui {

bool waitForFrames(GtkWidget* widget, int frames) {
  // A widget that is not realized has no frame clock, and no frame would ever come.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (clock == nullptr) return false;
  int painted = 0;
  detail::Connections connection;
  connection.connect(
      clock, "after-paint", +[](GdkFrameClock*, gpointer data) { ++*static_cast<int*>(data); },
      &painted);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int asked = 0; painted < frames;) {
    // A new frame is requested only after the last one was painted. For 2 frames, `asked` goes 0,
    // 1, 2, each step following a paint.
    if (asked == painted) {
      gtk_widget_queue_draw(widget);
      ++asked;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

bool saveWidgetPicture(GtkWidget* widget, const std::string& path) {
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  GtkNative* native = gtk_widget_get_native(widget);
  if (width <= 0 || height <= 0 || native == nullptr) return false;

  const GObjectPtr<GdkPaintable> paintable = adopt(gtk_widget_paintable_new(widget));
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  // A widget that draws nothing gives no node.
  if (node == nullptr) return false;

  const graphene_rect_t area{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
  const GObjectPtr<GdkTexture> texture =
      adopt(gsk_renderer_render_texture(gtk_native_get_renderer(native), node, &area));
  gsk_render_node_unref(node);
  return texture != nullptr && gdk_texture_save_to_png(texture.get(), path.c_str());
}

}  // namespace vezel4::gui
