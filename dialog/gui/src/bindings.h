#pragma once
// The renderer's parts: one binding per toolkit view, which makes the view's widget, sets it from
// the view (synchronize) and turns the widget's user input into the control's user-input call.

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "connections.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"
#include "toolkit/view.h"

namespace vezel4::gui::detail {

// What the bindings of one renderer share.
class RendererContext {
 public:
  RendererContext() = default;
  RendererContext(const RendererContext&) = delete;
  RendererContext& operator=(const RendererContext&) = delete;
  virtual ~RendererContext() = default;

  // A user event reached the toolkit (it may have refused it): the renderer's event handler runs.
  virtual void eventDone() = 0;

  // True while widgets are being set from their views: the signals that raises are not input.
  [[nodiscard]] bool synchronizing() const noexcept { return synchronizing_ > 0; }

  // Marks the scope in which widgets are set from their views.
  class Synchronizing {
   public:
    explicit Synchronizing(RendererContext& context) noexcept : context_(context) {
      ++context_.synchronizing_;
    }
    Synchronizing(const Synchronizing&) = delete;
    Synchronizing& operator=(const Synchronizing&) = delete;
    ~Synchronizing() { --context_.synchronizing_; }

   private:
    RendererContext& context_;
  };

 private:
  int synchronizing_ = 0;
};

class Binding {
 public:
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  virtual ~Binding();

  [[nodiscard]] toolkit::NSView& view() const noexcept { return view_; }
  // The view's widget (owned by the widget tree).
  [[nodiscard]] GtkWidget* widget() const noexcept { return widget_; }
  // Where the subviews' widgets go (containers), else null.
  [[nodiscard]] virtual GtkFixed* content() const noexcept { return nullptr; }
  // The height of that area, from which the subviews' frames are measured; asked once the
  // widget is in its place.
  [[nodiscard]] virtual double contentHeight() { return view_.frame().height; }

  // Sets the widget from the view: shown unless hidden, sensitive when the control is enabled,
  // then what the binding itself shows.
  void synchronize();

 protected:
  Binding(RendererContext& context, toolkit::NSView& view, GtkWidget* widget);
  virtual void synchronizeContent() {}

  // Connects a handler whose last argument is this binding.
  template <class Function>
  void connect(gpointer instance, const char* signal, Function* handler) {
    connections_.connect(instance, signal, handler, this);
  }
  [[nodiscard]] bool synchronizing() const noexcept { return context_.synchronizing(); }
  void eventDone() { context_.eventDone(); }
  [[nodiscard]] RendererContext& context() const noexcept { return context_; }

 private:
  RendererContext& context_;
  toolkit::NSView& view_;
  GtkWidget* widget_;
  Connections connections_;
};

// The binding of `view` by its class (see panel_renderer.h).
[[nodiscard]] std::unique_ptr<Binding> createBinding(RendererContext& context,
                                                     toolkit::NSView& view);

// The bindings of the kinds that have their own files.
[[nodiscard]] std::unique_ptr<Binding> createPopUpBinding(RendererContext& context,
                                                          toolkit::NSPopUpButton& popUp);
[[nodiscard]] std::unique_ptr<Binding> createEntryBinding(RendererContext& context,
                                                          toolkit::NSTextField& field, bool secure);

// A label that asks for no more width than it is given: the nib frame, not the text, decides
// how wide a widget is; text that does not fit is ellipsised.
[[nodiscard]] GtkWidget* frameBoundLabel(const char* text);

}  // namespace vezel4::gui::detail
