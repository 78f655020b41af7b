#pragma once
// Signal handlers owned by the object they call back.

#include <glib-object.h>

#include <vector>

namespace vezel4::gui::detail {

// Signal handlers connected by one owner (a binding, a window), disconnected when it goes. Each
// connected instance is kept alive (a reference) until then, so disconnecting never meets a
// finalised object.
class Connections {
 public:
  Connections() = default;
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;
  ~Connections() { disconnectAll(); }

  // Connects `handler` (the signal's arguments, then `data`) to `signal` of `instance`.
  template <class Function>
  void connect(gpointer instance, const char* signal, Function* handler, gpointer data) {
    const gulong id = g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler),
                                            data, nullptr, GConnectFlags{});
    handlers_.push_back({g_object_ref(instance), id});
  }
  void disconnectAll() noexcept;

 private:
  struct Handler {
    gpointer instance;
    gulong id;
  };
  std::vector<Handler> handlers_;
};

}  // namespace vezel4::gui::detail
