#pragma once
// The window of vezel4-print --gui that comes before the print window when no printer is given:
// the CUPS queues of this printer to choose from. Everything runs on the GTK main thread, after
// openDisplay (print_window.h).

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vezel4::gui {

// The printer chooser shown before the dialog opens: a drop-down of `queues` (the first chosen)
// with Cancel and Continue buttons.
class QueueChooser {
 public:
  explicit QueueChooser(const std::vector<std::string>& queues);
  ~QueueChooser();
  QueueChooser(const QueueChooser&) = delete;
  QueueChooser& operator=(const QueueChooser&) = delete;

  [[nodiscard]] GtkWindow* window() const noexcept;
  [[nodiscard]] GtkWidget* queueList() const noexcept;  // the drop-down
  [[nodiscard]] GtkWidget* chooseButton() const noexcept;
  [[nodiscard]] GtkWidget* cancelButton() const noexcept;

  // True once the user chose (the choose button) or gave up (cancel, the window closed).
  [[nodiscard]] bool answered() const noexcept;
  // The queue chosen; none before an answer and after giving up.
  [[nodiscard]] const std::optional<std::string>& choice() const noexcept;

  // Shows the chooser and runs the main loop until it is answered; the choice.
  std::optional<std::string> run();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vezel4::gui
