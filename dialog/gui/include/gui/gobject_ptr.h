#pragma once
// Owning references to GObjects (widgets, models, textures) and to GLib-allocated memory.

#include <glib-object.h>

#include <memory>

namespace vezel4::gui {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept {
    if (object != nullptr) g_object_unref(object);
  }
};

// One reference to a GObject, released when the pointer goes.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of `object`: sinks a floating reference (a new widget) or adds a reference of
// its own to an object someone else owns.
template <class T>
[[nodiscard]] GObjectPtr<T> refSink(T* object) {
  if (object != nullptr) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

// Takes over a reference the caller was given (a "transfer full" result).
template <class T>
[[nodiscard]] GObjectPtr<T> adopt(T* object) noexcept {
  return GObjectPtr<T>(object);
}

struct GFree {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};

// A string or block that GLib allocated and the caller must free.
using GCharPtr = std::unique_ptr<char, GFree>;

}  // namespace vezel4::gui
