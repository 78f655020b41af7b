#include "gui/snapshot.h"

#include "gui/gobject_ptr.h"

namespace vezel4::gui {

bool saveWidgetPicture(GtkWidget* widget, const std::string& path) {
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  GtkNative* native = gtk_widget_get_native(widget);
  if (width <= 0 || height <= 0 || native == nullptr) return false;

  const GObjectPtr<GdkPaintable> paintable = adopt(gtk_widget_paintable_new(widget));
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (node == nullptr) return false;

  const graphene_rect_t area{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
  const GObjectPtr<GdkTexture> texture =
      adopt(gsk_renderer_render_texture(gtk_native_get_renderer(native), node, &area));
  gsk_render_node_unref(node);
  return texture != nullptr && gdk_texture_save_to_png(texture.get(), path.c_str());
}

}  // namespace vezel4::gui
