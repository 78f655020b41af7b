/*
 * Ends the recorded connections; repeated calls find an empty list.
 */
#include "connections.h"

namespace vezel4::gui::detail {

void Connections::disconnectAll() noexcept {
  for (const Handler& handler : handlers_) {
    // An instance disposed earlier has already lost its handlers.
    if (g_signal_handler_is_connected(handler.instance, handler.id)) {
      g_signal_handler_disconnect(handler.instance, handler.id);
    }
    g_object_unref(handler.instance);
  }
  handlers_.clear();
}

}  // namespace vezel4::gui::detail
