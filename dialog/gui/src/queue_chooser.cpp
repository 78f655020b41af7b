/*
 * Asks in a small window which of the given queues to print to. Continue stores the selected queue
 * and calls dismiss(); cancelling calls it with no choice stored. dismiss() marks the question
 * answered and hides the window, which lets run() stop turning the main context and return the
 * choice, or nothing.
 */
#include "gui/queue_chooser.h"

#include <utility>

#include "connections.h"
#include "window_parts.h"

namespace vezel4::gui {

class QueueChooser::Impl {
 public:
  explicit Impl(const std::vector<std::string>& queues)
      : queues_(queues), window_(GTK_WINDOW(g_object_ref(gtk_window_new()))) {
    gtk_window_set_title(window_, detail::windowTitle());
    gtk_window_set_resizable(window_, FALSE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, detail::kSpacing);
    detail::setMargins(box, detail::kBorder, detail::kBorder);
    gtk_box_append(GTK_BOX(box), detail::textLabel(dialog::tr("Print on which Vezel4 printer?")));

    // The array borrows its pointers from queues_, the window's own copy of the names, and ends in
    // null as GTK expects. The drop-down copies the strings.
    std::vector<const char*> names;
    for (const std::string& queue : queues_) names.push_back(queue.c_str());
    names.push_back(nullptr);
    list_ = gtk_drop_down_new_from_strings(names.data());
    gtk_widget_set_size_request(list_, 280, -1);
    gtk_box_append(GTK_BOX(box), list_);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    gtk_widget_set_margin_top(buttons, 6);
    cancel_ = gtk_button_new_with_mnemonic(dialog::tr("_Cancel"));
    choose_ = gtk_button_new_with_mnemonic(dialog::tr("C_ontinue"));
    gtk_widget_add_css_class(choose_, "suggested-action");
    gtk_box_append(GTK_BOX(buttons), cancel_);
    gtk_box_append(GTK_BOX(buttons), choose_);
    gtk_box_append(GTK_BOX(box), buttons);
    gtk_window_set_child(window_, box);
    gtk_window_set_default_widget(window_, choose_);

    connections_.connect(
        choose_, "clicked",
        +[](GtkButton*, gpointer data) {
          auto* self = static_cast<Impl*>(data);
          const guint selected = gtk_drop_down_get_selected(GTK_DROP_DOWN(self->list_));
          // With no queues nothing is selected, and GTK_INVALID_LIST_POSITION fails this check, so
          // choice_ stays empty.
          if (selected < self->queues_.size()) self->choice_ = self->queues_[selected];
          self->dismiss();
        },
        this);
    detail::connectDismissal(connections_, cancel_, window_, this);
  }

  // Handlers are disconnected first, so destroying the window cannot call back into this object.
  // The reference taken in the constructor keeps window_ valid until the last line.
  ~Impl() {
    connections_.disconnectAll();
    gtk_window_destroy(window_);
    g_object_unref(window_);
  }

  // Answered: with the choice made, or none.
  void dismiss() {
    answered_ = true;
    gtk_widget_set_visible(GTK_WIDGET(window_), FALSE);
  }

  std::vector<std::string> queues_;
  GtkWindow* window_;
  GtkWidget* list_ = nullptr;
  GtkWidget* choose_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  bool answered_ = false;
  std::optional<std::string> choice_;
  detail::Connections connections_;
};

QueueChooser::QueueChooser(const std::vector<std::string>& queues)
    : impl_(std::make_unique<Impl>(queues)) {}
QueueChooser::~QueueChooser() = default;
GtkWindow* QueueChooser::window() const noexcept { return impl_->window_; }
GtkWidget* QueueChooser::queueList() const noexcept { return impl_->list_; }
GtkWidget* QueueChooser::chooseButton() const noexcept { return impl_->choose_; }
GtkWidget* QueueChooser::cancelButton() const noexcept { return impl_->cancel_; }
bool QueueChooser::answered() const noexcept { return impl_->answered_; }
const std::optional<std::string>& QueueChooser::choice() const noexcept { return impl_->choice_; }

// Each turn blocks until there is an event to handle, and answered_ is looked at again after it.
// The window still exists afterwards, hidden, until the chooser is destroyed.
std::optional<std::string> QueueChooser::run() {
  gtk_window_present(impl_->window_);
  while (!impl_->answered_) g_main_context_iteration(nullptr, TRUE);
  return impl_->choice_;
}

}  // namespace vezel4::gui
