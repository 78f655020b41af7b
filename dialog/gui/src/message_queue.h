#pragma once
// Messages shown one at a time in modal message windows over a parent window: alerts, errors and
// notices, each closed by its OK button.

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <string>

#include "connections.h"

namespace vezel4::gui::detail {

class MessageQueue {
 public:
  // Messages over `parent` (borrowed; null for none).
  explicit MessageQueue(GtkWindow* parent) noexcept : parent_(parent) {}
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;
  // Closes the message shown; those waiting are dropped, and no `closed` of theirs runs.
  ~MessageQueue();

  // Shows `text` (trailing line feeds left out) in a modal message window of `type`, after those
  // shown or waiting before it; `closed` runs when the user has closed it (it must not end the
  // queue).
  void show(GtkMessageType type, const std::string& text, std::function<void()> closed = {});

  // The message window in front now, or null.
  [[nodiscard]] GtkWindow* current() const noexcept { return shown_; }

 private:
  struct Message {
    GtkMessageType type;
    std::string text;
    std::function<void()> closed;
  };
  static void onResponse(GtkDialog* dialog, int response, gpointer data);
  void presentNext();

  GtkWindow* parent_;
  std::deque<Message> waiting_;
  GtkWindow* shown_ = nullptr;  // a reference of ours while it is shown
  std::function<void()> shownClosed_;
  Connections connections_;  // to the window shown
};

}  // namespace vezel4::gui::detail
