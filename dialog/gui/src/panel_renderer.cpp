#include "gui/panel_renderer.h"

#include <cmath>
#include <utility>
#include <vector>

#include "bindings.h"
#include "gui/gobject_ptr.h"

namespace vezel4::gui {
namespace {

// The look of a panel drawn from a nib: the nib's rows are 28 points apart and its controls 26
// high at most, so the controls are drawn as compact as the platform's.
constexpr const char* kPanelStyle = R"css(
.vezel4-panel dropdown > button { min-height: 22px; padding-top: 1px; padding-bottom: 1px; }
.vezel4-panel entry { min-height: 24px; }
.vezel4-panel checkbutton { min-height: 18px; padding-top: 0; padding-bottom: 0; }
)css";

void installPanelStyle() {
  static bool installed = false;
  GdkDisplay* display = gdk_display_get_default();
  if (installed || display == nullptr) return;
  const GObjectPtr<GtkCssProvider> provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), kPanelStyle, -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  installed = true;
}

int pixels(double points) { return static_cast<int>(std::lround(points)); }

// Puts `widget` into `parent` at `frame` (nib convention: y upwards from the bottom of a parent
// `parentHeight` high), centred on the frame when GTK draws it taller. The widget is measured in
// its place, where the panel's style reaches it.
void place(GtkFixed* parent, GtkWidget* widget, toolkit::NSRect frame, double parentHeight) {
  const int width = pixels(frame.width);
  const int height = pixels(frame.height);
  gtk_widget_set_size_request(widget, width, height);
  const double top = parentHeight - frame.y - frame.height;
  gtk_fixed_put(parent, widget, frame.x, top);
  int natural = height;
  gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, width, nullptr, &natural, nullptr, nullptr);
  if (natural > height) {
    gtk_fixed_move(parent, widget, frame.x, std::round(top - (natural - height) / 2.0));
  }
}

}  // namespace

class PanelRenderer::Impl final : public detail::RendererContext {
 public:
  explicit Impl(toolkit::NSView& view) {
    installPanelStyle();
    bindings.push_back(detail::createBinding(*this, view));
    root = refSink(bindings.back()->widget());
    gtk_widget_add_css_class(root.get(), "vezel4-panel");
    gtk_widget_set_size_request(root.get(), pixels(view.frame().width),
                                pixels(view.frame().height));
    buildSubviews(*bindings.back());
  }

  void eventDone() override {
    if (handler) {
      handler();
    } else {
      synchronize();
    }
  }

  void synchronize() {
    for (const auto& binding : bindings) binding->synchronize();
  }

  // Makes the bindings of the subviews of `binding`'s view, and of theirs, in nib order.
  void buildSubviews(detail::Binding& binding) {
    GtkFixed* content = binding.content();
    if (content == nullptr) return;
    const double height = binding.contentHeight();
    for (const auto& subview : binding.view().subviews()) {
      bindings.push_back(detail::createBinding(*this, *subview));
      detail::Binding& made = *bindings.back();
      place(content, made.widget(), subview->frame(), height);
      buildSubviews(made);
    }
  }

  // Declared first, released last: the bindings disconnect from the widgets while they live.
  GObjectPtr<GtkWidget> root;
  std::vector<std::unique_ptr<detail::Binding>> bindings;
  std::function<void()> handler;
};

PanelRenderer::PanelRenderer(toolkit::NSView& view) : impl_(std::make_unique<Impl>(view)) {
  impl_->synchronize();
}

PanelRenderer::~PanelRenderer() = default;

GtkWidget* PanelRenderer::widget() const noexcept { return impl_->root.get(); }

GtkWidget* PanelRenderer::widgetFor(const toolkit::NSView& view) const noexcept {
  for (const auto& binding : impl_->bindings) {
    if (&binding->view() == &view) return binding->widget();
  }
  return nullptr;
}

void PanelRenderer::synchronize() { impl_->synchronize(); }

void PanelRenderer::setEventHandler(std::function<void()> handler) {
  impl_->handler = std::move(handler);
}

}  // namespace vezel4::gui
