#include "message_queue.h"

#include <utility>

#include "window_parts.h"

namespace vezel4::gui::detail {

MessageQueue::~MessageQueue() {
  waiting_.clear();
  // Disconnected first, so the destruction below cannot call back into the queue.
  connections_.disconnectAll();
  if (shown_ != nullptr) {
    gtk_window_destroy(shown_);
    g_object_unref(shown_);
  }
}

void MessageQueue::show(GtkMessageType type, const std::string& text,
                        std::function<void()> closed) {
  std::string shown = text;
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  waiting_.push_back({type, std::move(shown), std::move(closed)});
  if (shown_ == nullptr) presentNext();
}

void MessageQueue::presentNext() {
  if (waiting_.empty()) return;
  Message next = std::move(waiting_.front());
  waiting_.pop_front();
  GtkWidget* dialog = gtk_message_dialog_new(
      parent_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), next.type,
      GTK_BUTTONS_OK, "%s", next.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), windowTitle());
  shown_ = GTK_WINDOW(g_object_ref(dialog));
  shownClosed_ = std::move(next.closed);
  connections_.connect(dialog, "response", &MessageQueue::onResponse, this);
  gtk_window_present(shown_);
}

void MessageQueue::onResponse(GtkDialog* dialog, int, gpointer data) {
  auto* self = static_cast<MessageQueue*>(data);
  if (GTK_WINDOW(dialog) != self->shown_) return;
  // Drops only the reference of connections_; the one from presentNext keeps dialog valid until
  // the unref below.
  self->connections_.disconnectAll();
  self->shown_ = nullptr;
  std::function<void()> closed = std::move(self->shownClosed_);
  gtk_window_destroy(GTK_WINDOW(dialog));
  g_object_unref(dialog);
  if (closed) closed();
  self->presentNext();
}

}  // namespace vezel4::gui::detail
