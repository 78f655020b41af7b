#pragma once
// The desktop window of vezel4-print: the print dialog (dialog/print_dialog.h) with a face of GTK
// widgets. The dialog, its panels and its alerts stay the host library's; the window shows them
// and turns what a person does into the dialog's own steps.
//
// The window, top to bottom:
//   Printer    the dialog's printer: its CUPS queue and model (a printer opened from a PPD file
//              has no queue: the window then shows the panels but cannot print)
//   Document   the file to print, or none yet; "Choose…" opens a file chooser
//   Paper      a drop-down of the PPD's page sizes showing the document's paper (a paper of its
//              own size, given on the command line, is shown as the first item while it is the
//              document's); picking one is the dialog's setPaperSize, which tells every panel
//   pages      one tab per panel in bundle order, titled by its panelName, each the panel's view
//              drawn by a PanelRenderer; then a "Summary" tab of each panel's summaryInfo lines
//              in their order, made anew each time it is shown
//   Cancel, Print
//
// Showing another tab is what the print dialog does when the user picks another pane: editing in
// a text field ends, then the panel shown before gets shouldHide and saveValuesAndReturnError and
// the panel of the new tab willShow (the Summary tab is no panel: only the first part). After
// every event on any widget, every page is synchronised from its views: an action on one page can
// change what another shows.
//
// Alerts. The dialog records every alert the panels show; its observer hands each one to
// showAlert, which shows it in a modal message window over this one (one at a time, in order).
// The panels' alerts have only an OK button, so the panel is answered at once and the message
// stays on the screen until the user closes it. A window that is not interactive (screenshots)
// shows none.
//
// Print: editing ends; the dialog's print step runs; a panel that answers NO, or an alert shown
// by the step, stops it: the window stays open, with the alert shown and the stopping panel's tab
// in front. Otherwise the job goes to the queue with the dialog's job options, named by the title
// given or the document's file name; the request id is written to the output ("request id is
// QUEUE-N (1 file(s))") and shown, and the window closes when the user closes that message. A job
// CUPS refuses is shown as an error and the window stays open.
//
// Secure fields are drawn from their display strings (panel_renderer.h); nothing here reads,
// logs or shows a password.
//
// The dialog must outlive the window. Everything runs on the GTK main thread, after openDisplay.

#include <gtk/gtk.h>

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "dialog/print_dialog.h"
#include "gui/panel_renderer.h"

namespace vezel4::gui {

// Opens GTK on the default display (gtk_init_check): false when there is none (neither DISPLAY
// nor WAYLAND_DISPLAY names one that answers).
[[nodiscard]] bool openDisplay();

// Shows `message` in a modal error window and returns once the user has closed it.
void showError(const std::string& message);

struct PrintWindowSetup {
  std::optional<std::string> document;  // the file to print; none: the user chooses it
  std::optional<std::string> title;     // the job's name; none: the document's file name
  // False for a window no person sees (screenshots): alerts are not shown.
  bool interactive = true;
  std::ostream* out = nullptr;  // where the request id line goes; null for nowhere
};

class PrintWindow {
 public:
  enum class Outcome {
    kOpen,     // still open
    kPrinted,  // the job was queued (the window closes when its message does)
    kClosed,   // closed (Cancel, the window closed) without printing
  };

  // The widgets a test drives and reads.
  struct Parts {
    GtkNotebook* pages = nullptr;         // the panels' tabs in bundle order, then the Summary tab
    GtkWidget* summary = nullptr;         // the Summary tab's content: a grid of labels
    GtkWidget* printer = nullptr;         // label
    GtkWidget* document = nullptr;        // label
    GtkWidget* chooseDocument = nullptr;  // button
    GtkWidget* paper = nullptr;           // drop-down
    GtkWidget* print = nullptr;           // button
    GtkWidget* cancel = nullptr;          // button
  };

  // The window on `dialog`, showing the current panel's tab (the first panel's, made current,
  // when none is current). Not yet presented.
  PrintWindow(dialog::PrintDialog& dialog, PrintWindowSetup setup);
  ~PrintWindow();
  PrintWindow(const PrintWindow&) = delete;
  PrintWindow& operator=(const PrintWindow&) = delete;

  [[nodiscard]] GtkWindow* window() const noexcept;
  [[nodiscard]] const Parts& parts() const noexcept;
  // The renderer of the panel `panel` (an index of the dialog's panels).
  [[nodiscard]] PanelRenderer& renderer(std::size_t panel) const;

  // Shows an alert's message (see the header comment).
  void showAlert(const std::string& message);
  // The message window in front now (an alert, an error, the request id), or null.
  [[nodiscard]] GtkWindow* message() const noexcept;

  [[nodiscard]] Outcome outcome() const noexcept;

  // Presents the window and runs the main loop until it closes; how it ended.
  Outcome run();

  // Presents the window and draws each tab in turn, as the user would show it, into
  // folder/<bundle>.png and folder/Summary.png, at the window's natural size. False, with the
  // reason in *error, when a picture cannot be made or written.
  [[nodiscard]] Expected<void, std::string> saveScreenshots(const std::string& folder);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vezel4::gui
