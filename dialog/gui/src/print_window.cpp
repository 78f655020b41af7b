/*
 * Shows a dialog::PrintDialog as a window: a header with printer, document and paper, a tab per
 * panel, a closing Summary tab, and the Cancel and Print buttons. The dialog holds the settings;
 * signal handlers pass the user's actions to it, then call synchronizeAll to bring the widgets
 * back in step. print() runs the dialog's print step and submits the job, and dismiss() hides the
 * window and ends the loop that run() waits in. GTK must be initialised through openDisplay before
 * a window or an error message is made.
 */
#include "gui/print_window.h"

#include <cmath>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <utility>

#include "connections.h"
#include "dialog/print_job.h"
#include "gui/gobject_ptr.h"
#include "gui/snapshot.h"
#include "message_queue.h"
#include "toolkit/text.h"
#include "window_parts.h"

namespace vezel4::gui {
namespace {

using detail::connectDismissal;
using detail::kBorder;
using detail::kSpacing;
using detail::setMargins;
using detail::textLabel;
using detail::windowTitle;
using dialog::formatMessage;
using dialog::tr;

constexpr const char* kIconName = "vezel4-print";

// The label before a row of the window's header, aligned to the right of its column.
GtkWidget* rowLabel(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 1.0F);
  gtk_widget_add_css_class(label, "dim-label");
  return label;
}

// Sets the weight as a label attribute, not as markup, so characters such as "&" in a panel's name
// need no escaping. The label takes its own reference to the list, so the one made here is given
// up at the end.
void setBold(GtkWidget* label) {
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
}

}  // namespace

// gtk_init_check reports a display that cannot be opened by returning false, where gtk_init would
// end the program, so the caller can still react. The name and icon are set once GTK is up.
bool openDisplay() {
  if (!gtk_init_check()) return false;
  g_set_application_name(windowTitle());
  gtk_window_set_default_icon_name(kIconName);
  return true;
}

// Works without a parent window or a running main loop: it turns the default main context itself
// until the message's callback sets the flag. The callback holds a reference to a local variable,
// which stays valid because the function does not return before the flag is set.
void showError(const std::string& message) {
  bool closed = false;
  detail::MessageQueue messages(nullptr);
  messages.show(GTK_MESSAGE_ERROR, message, [&closed] { closed = true; });
  while (!closed) g_main_context_iteration(nullptr, TRUE);
}

// --- The print window ----------------------------------------------------------------------------

class PrintWindow::Impl {
 public:
  // The initialisers run in the order the members are declared, and some need earlier ones:
  // document_ reads setup_, and messages_ takes window_. GTK owns a new toplevel's first
  // reference, so the extra one taken here keeps window_ valid until the destructor gives it up.
  Impl(dialog::PrintDialog& dialog, PrintWindowSetup setup)
      : dialog_(dialog),
        setup_(std::move(setup)),
        document_(setup_.document),
        window_(GTK_WINDOW(g_object_ref(gtk_window_new()))),
        messages_(std::in_place, window_),
        pageSizes_(dialog.pageSizes()) {
    gtk_window_set_resizable(window_, FALSE);
    gtk_window_set_icon_name(window_, kIconName);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    setMargins(box, kBorder, kBorder);
    gtk_box_append(GTK_BOX(box), makeHeader());
    gtk_box_append(GTK_BOX(box), makePages());
    gtk_box_append(GTK_BOX(box), makeButtons());
    gtk_window_set_child(window_, box);

    // Connected once the make functions have filled parts_. Adding the notebook's first page
    // already switches to it, and a handler running that early would meet widgets that do not
    // exist yet.
    connections_.connect(parts_.pages, "switch-page", &onSwitchPage, this);
    connections_.connect(parts_.paper, "notify::selected", &onPaperSelected, this);
    connections_.connect(parts_.chooseDocument, "clicked", &onChooseDocument, this);
    connections_.connect(parts_.print, "clicked", &onPrint, this);
    connectDismissal(connections_, parts_.cancel, window_, this);

    // The tab in front is the current panel's; the first panel becomes current when none is.
    if (!dialog_.panels().empty()) {
      // showPanel is called directly because the notebook emits "switch-page" only when the page
      // changes. With first at 0 that tab is already in front and no signal comes; with first at 2
      // the handler runs and shows panel 2 once more.
      const std::size_t first = dialog_.currentPanel().value_or(0);
      dialog_.showPanel(first);
      gtk_notebook_set_current_page(parts_.pages, static_cast<int>(first));
    } else {
      // Without panels Summary is the sole tab and in front from the start, so no page switch will
      // come to fill it.
      refreshSummary();
    }
    showDocument();
    synchronizeAll();
  }

  // The order matters. Handlers go first, so that nothing emitted while the widgets are torn down
  // calls into this object. An open file chooser and the messages go before the window they belong
  // to, and our own reference to the window is dropped last, after its final use.
  ~Impl() {
    connections_.disconnectAll();
    if (fileChooser_ != nullptr) {
      gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(fileChooser_));
      g_object_unref(fileChooser_);
    }
    messages_.reset();
    gtk_window_destroy(window_);
    renderers_.clear();
    g_object_unref(window_);
  }

  // --- Building ---

  GtkWidget* makeHeader() {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), kSpacing);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);

    const dialog::PrinterSetup& printer = dialog_.printer();
    // A PPD without a model name gives a null pointer, which must not reach the string
    // concatenation; the text after the dash is then empty.
    const char* model = dialog_.ppd().modelname != nullptr ? dialog_.ppd().modelname : "";
    std::string shown = printer.name + " \u2014 " + model;
    // TRANSLATORS: follows the printer's name and model when there is no queue to print to.
    if (!printer.queue) shown += std::string{" "} + tr("(a PPD file: no CUPS queue to print to)");
    parts_.printer = textLabel(shown);
    gtk_label_set_ellipsize(GTK_LABEL(parts_.printer), PANGO_ELLIPSIZE_END);
    gtk_widget_set_hexpand(parts_.printer, TRUE);
    gtk_grid_attach(GTK_GRID(grid), rowLabel(tr("Printer")), 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), parts_.printer, 1, 0, 2, 1);

    parts_.document = textLabel("");
    // Shortened in the middle, so the start of the name and its suffix stay readable. The tooltip
    // set in showDocument has the whole path.
    gtk_label_set_ellipsize(GTK_LABEL(parts_.document), PANGO_ELLIPSIZE_MIDDLE);
    gtk_widget_set_hexpand(parts_.document, TRUE);
    // TRANSLATORS: the button that chooses the document; "_" marks the access key.
    parts_.chooseDocument = gtk_button_new_with_mnemonic(tr("C_hoose…"));
    gtk_grid_attach(GTK_GRID(grid), rowLabel(tr("Document")), 0, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), parts_.document, 1, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), parts_.chooseDocument, 2, 1, 1, 1);

    // Starts with an empty list, which the drop-down takes over. showPaper later replaces the
    // items inside this same model.
    parts_.paper = gtk_drop_down_new(G_LIST_MODEL(gtk_string_list_new(nullptr)), nullptr);
    gtk_widget_set_halign(parts_.paper, GTK_ALIGN_START);
    gtk_widget_set_size_request(parts_.paper, 220, -1);
    gtk_grid_attach(GTK_GRID(grid), rowLabel(tr("Paper")), 0, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), parts_.paper, 1, 2, 2, 1);
    return grid;
  }

  // Adds the tabs in the order of the dialog's panels, so a page number is also a panel's index,
  // and Summary comes after them. With three panels, pages 0 to 2 are panels and page 3 is
  // Summary. onSwitchPage, summaryShown, showStoppingPanel and saveScreenshots rely on this, so a
  // tab put elsewhere would break them.
  GtkWidget* makePages() {
    parts_.pages = GTK_NOTEBOOK(gtk_notebook_new());
    gtk_widget_set_vexpand(GTK_WIDGET(parts_.pages), TRUE);
    for (const dialog::DialogPanel& panel : dialog_.panels()) {
      GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      setMargins(page, kSpacing, kSpacing);
      if (panel.view != nullptr) {
        renderers_.push_back(std::make_unique<PanelRenderer>(*panel.view));
        PanelRenderer& renderer = *renderers_.back();
        // An event in one panel brings the whole window up to date, since it may change what the
        // other panels, the paper list or the Print button have to show.
        renderer.setEventHandler([this] { synchronizeAll(); });
        gtk_widget_set_halign(renderer.widget(), GTK_ALIGN_CENTER);
        gtk_widget_set_valign(renderer.widget(), GTK_ALIGN_START);
        gtk_box_append(GTK_BOX(page), renderer.widget());
      } else {
        // The empty entry keeps renderers_ in step with the panels' indices; synchronizeAll skips
        // it.
        renderers_.push_back(nullptr);
        gtk_box_append(GTK_BOX(page), textLabel(tr("This panel has nothing to show."), true));
      }
      gtk_notebook_append_page(parts_.pages, page, gtk_label_new(panel.name.c_str()));
    }
    parts_.summary = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(parts_.summary), kSpacing);
    gtk_grid_set_row_spacing(GTK_GRID(parts_.summary), 4);
    setMargins(parts_.summary, kSpacing, kBorder);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    // The tab takes the width its rows need and scrolls vertically when there are more rows than
    // fit.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), parts_.summary);
    gtk_notebook_append_page(parts_.pages, scrolled, gtk_label_new(tr("Summary")));
    return GTK_WIDGET(parts_.pages);
  }

  GtkWidget* makeButtons() {
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    parts_.cancel = gtk_button_new_with_mnemonic(tr("_Cancel"));
    parts_.print = gtk_button_new_with_mnemonic(tr("_Print"));
    gtk_widget_add_css_class(parts_.print, "suggested-action");
    gtk_widget_set_size_request(parts_.cancel, 90, -1);
    gtk_widget_set_size_request(parts_.print, 90, -1);
    gtk_box_append(GTK_BOX(buttons), parts_.cancel);
    gtk_box_append(GTK_BOX(buttons), parts_.print);
    return buttons;
  }

  // --- Showing the dialog's state ---

  [[nodiscard]] bool summaryShown() const {
    return gtk_notebook_get_current_page(parts_.pages) == static_cast<int>(dialog_.panels().size());
  }

  // Brings renderers, paper list and Print button in line with the dialog, and is called after
  // whatever may have changed them. The summary and the document's name are not included: callers
  // refresh those through refreshSummary and showDocument.
  void synchronizeAll() {
    for (const auto& renderer : renderers_) {
      if (renderer != nullptr) renderer->synchronize();
    }
    showPaper();
    // The outcome is part of the condition so that the button stays off once a job was sent, while
    // its message is still open; a second click would otherwise print again.
    const bool mayPrint = dialog_.printer().queue && document_ && outcome_ == Outcome::kOpen;
    gtk_widget_set_sensitive(parts_.print, mayPrint);
    // Names the first thing lacking, the queue before the document, because choosing a document
    // does not help without a queue. Null removes the tooltip.
    const char* why = !dialog_.printer().queue ? tr("Start vezel4-print with --queue NAME to print")
                      : !document_             ? tr("Choose the document to print first")
                                               : nullptr;
    gtk_widget_set_tooltip_text(parts_.print, why);
  }

  // Rebuilds the grid from nothing, as the number of lines can differ from the last time. The loop
  // asks for the first child again after each removal instead of walking along siblings that are
  // being removed.
  void refreshSummary() {
    GtkGrid* grid = GTK_GRID(parts_.summary);
    while (GtkWidget* child = gtk_widget_get_first_child(parts_.summary)) {
      gtk_grid_remove(grid, child);
    }
    // Counts grid rows across the panels. A first panel with two lines puts its heading in row 0
    // and its lines in rows 1 and 2, so the next heading lands in row 3, with a margin above. The
    // title and value of a line share a row, so the count moves on after the value.
    int row = 0;
    for (const dialog::DialogPanel& panel : dialog_.panels()) {
      GtkWidget* heading = textLabel(panel.name);
      setBold(heading);
      if (row > 0) gtk_widget_set_margin_top(heading, kSpacing);
      gtk_grid_attach(grid, heading, 0, row++, 2, 1);
      for (const dialog::SummaryLine& line : dialog::summaryLines(panel)) {
        GtkWidget* title = textLabel(line.title, true);
        gtk_widget_set_margin_start(title, kSpacing);
        GtkWidget* value = textLabel(line.value);
        gtk_label_set_wrap(GTK_LABEL(value), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(value), 40);
        gtk_grid_attach(grid, title, 0, row, 1, 1);
        gtk_grid_attach(grid, value, 1, row++, 1, 1);
      }
    }
  }

  // Sets label, tooltip and window title together, so it has to follow each change of document_.
  // The dimmed style is taken off again because an earlier call without a document may have added
  // it.
  void showDocument() {
    if (document_) {
      const std::string name = std::filesystem::path{*document_}.filename().string();
      gtk_label_set_text(GTK_LABEL(parts_.document), name.c_str());
      gtk_widget_remove_css_class(parts_.document, "dim-label");
      gtk_widget_set_tooltip_text(parts_.document, document_->c_str());
      gtk_window_set_title(window_, (std::string{windowTitle()} + " \u2014 " + name).c_str());
    } else {
      gtk_label_set_text(GTK_LABEL(parts_.document), tr("No document chosen"));
      gtk_widget_add_css_class(parts_.document, "dim-label");
      gtk_window_set_title(window_, windowTitle());
    }
  }

  // The drop-down's items: the document's own paper first while it is no PPD page size, then
  // the PPD's page sizes.
  void showPaper() {
    // titles and keywords run in parallel: entry i of both describes item i. The document's own
    // paper has an empty keyword, which tells onPaperSelected that there is no page size to set.
    // When that entry is present, the first PPD size is item 1, otherwise item 0.
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> keywords;
    const std::optional<std::string>& current = dialog_.documentPageSize();
    if (!current) {
      const host::PMPaper* paper = dialog_.pageFormat().paper();
      std::string title = paper != nullptr && paper->name() != nullptr ? paper->name()->utf8() : "";
      if (paper != nullptr) {
        // Sizes are rounded to whole points: a paper of 595.28 by 841.89 is shown as "(595 × 842
        // pt)".
        title += " (" + std::to_string(std::lround(paper->width())) + " \u00d7 " +
                 std::to_string(std::lround(paper->height())) + " pt)";
      }
      titles.push_back(std::move(title));
      keywords.emplace_back();
    }
    guint selected = 0;
    for (const dialog::PageSizeChoice& size : pageSizes_) {
      // The size of titles before the push is the index this item is about to get. An empty
      // current equals no keyword, so selected then stays 0, the document's own paper.
      if (current == size.keyword) selected = static_cast<guint>(titles.size());
      titles.push_back(size.text);
      keywords.emplace_back(size.keyword);
    }
    // Changing the items or the selection emits "notify::selected", which onPaperSelected would
    // take for a pick by the user. The earlier value is put back at the end, not false, so that a
    // nested call does not lift the guard of an outer one.
    const bool wasSynchronizing = std::exchange(synchronizing_, true);
    // The items are replaced only when a title differs, since a splice can move the selection.
    // additions borrows its pointers from titles, so titles may be moved away only after the
    // splice has copied the strings.
    if (titles != paperTitles_) {
      GtkStringList* model = GTK_STRING_LIST(gtk_drop_down_get_model(GTK_DROP_DOWN(parts_.paper)));
      std::vector<const char*> additions;
      for (const std::string& title : titles) additions.push_back(title.c_str());
      additions.push_back(nullptr);
      gtk_string_list_splice(model, 0, g_list_model_get_n_items(G_LIST_MODEL(model)),
                             additions.data());
      paperTitles_ = std::move(titles);
    }
    paperKeywords_ = std::move(keywords);
    // Compared after the splice, which may itself have changed the selection.
    if (gtk_drop_down_get_selected(GTK_DROP_DOWN(parts_.paper)) != selected) {
      gtk_drop_down_set_selected(GTK_DROP_DOWN(parts_.paper), selected);
    }
    synchronizing_ = wasSynchronizing;
  }

  // --- What the user does ---

  // Editing in a text field ends, as when the user leaves the field: before another page is
  // shown, the paper changes or the print step runs.
  static void endEditing() { toolkit::NSText::fieldEditor().endEditing(); }

  // Also runs when code changes the page, as showStoppingPanel and saveScreenshots do. Editing
  // ends first, so the field's text is taken over before the dialog leaves its panel. The page
  // argument has to be used here: the notebook makes the switch after the handlers, so
  // summaryShown() would still answer for the old page.
  static void onSwitchPage(GtkNotebook*, GtkWidget*, guint page, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    endEditing();
    if (page < self->dialog_.panels().size()) {
      self->dialog_.showPanel(page);
    } else {
      // Leaving the panel comes before the refresh, so the summary is read from the dialog's state
      // after that step.
      self->dialog_.leaveCurrentPanel();
      self->refreshSummary();
    }
    self->synchronizeAll();
  }

  static void onPaperSelected(GtkDropDown* dropDown, GParamSpec*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->synchronizing_) return;
    const guint selected = gtk_drop_down_get_selected(dropDown);
    // Also catches "nothing selected", as GTK_INVALID_LIST_POSITION is the largest guint.
    if (selected >= self->paperKeywords_.size()) return;
    const std::optional<std::string>& keyword = self->paperKeywords_[selected];
    // Picking the document's own paper, which has no keyword, or the size already set changes
    // nothing in the dialog. The synchronisation below still runs and puts the drop-down back to
    // what the dialog holds.
    if (keyword && keyword != self->dialog_.documentPageSize()) {
      endEditing();
      self->dialog_.setPaperSize(*keyword);
      // Needed just while Summary is in front; otherwise switching to it rebuilds it anyway.
      if (self->summaryShown()) self->refreshSummary();
    }
    self->synchronizeAll();
  }

  // Returns at once; the answer arrives later in onDocumentChosen. A native chooser is not kept
  // alive by GTK, so fileChooser_ holds the reference from creation until then. While it is set,
  // further clicks are ignored.
  static void onChooseDocument(GtkButton*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->fileChooser_ != nullptr) return;
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(tr("Choose the document to print"), self->window_,
                                    GTK_FILE_CHOOSER_ACTION_OPEN, tr("_Open"), tr("_Cancel"));
    // By the files' suffixes, as CUPS types documents by their names first.
    GtkFileFilter* printable = gtk_file_filter_new();
    gtk_file_filter_set_name(printable, tr("PDF and PostScript"));
    for (const char* suffix : {"pdf", "ps", "eps"}) gtk_file_filter_add_suffix(printable, suffix);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), printable);
    g_object_unref(printable);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, tr("All files"));
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), all);
    g_object_unref(all);
    self->fileChooser_ = chooser;
    self->connections_.connect(chooser, "response", &onDocumentChosen, self);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

  // Cancelling keeps the document chosen before. So does a file without a local path, for which
  // g_file_get_path returns null.
  static void onDocumentChosen(GtkNativeDialog* chooser, int response, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (response == GTK_RESPONSE_ACCEPT) {
      const GObjectPtr<GFile> file = adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser)));
      const GCharPtr path{file != nullptr ? g_file_get_path(file.get()) : nullptr};
      if (path != nullptr) self->document_ = std::string{path.get()};
    }
    gtk_native_dialog_destroy(chooser);
    // The chooser goes once the signal is over: it is still emitting.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer object) -> gboolean {
          g_object_unref(object);
          return G_SOURCE_REMOVE;
        },
        self->fileChooser_, nullptr);
    // The idle callback now owns the reference. Clearing the pointer keeps the destructor from
    // dropping it a second time and lets the user open another chooser.
    self->fileChooser_ = nullptr;
    self->showDocument();
    self->synchronizeAll();
  }

  static void onPrint(GtkButton*, gpointer data) { static_cast<Impl*>(data)->print(); }

  void print() {
    endEditing();
    // The same three conditions that enable the button. The code below dereferences queue and
    // document_ and depends on this check.
    if (!dialog_.printer().queue || !document_ || outcome_ != Outcome::kOpen) return;
    const dialog::PrintStepResult step = dialog_.runPrintStep();
    // Shows what the step may have changed in the panels, also when it ends in a refusal.
    synchronizeAll();
    if (step.refusedBy || step.alertDuringStep) {
      showStoppingPanel(step);
      return;
    }
    const std::string& queue = *dialog_.printer().queue;
    const std::optional<std::string> name = dialog::jobName(setup_.title, document_);
    const Expected<int, std::string> job =
        dialog::submitJob(queue, *document_, name.value_or(""), dialog_.jobOptions(name));
    // A failed submission leaves outcome_ at kOpen, so the window stays usable and the user can
    // try again.
    if (!job) {
      messages_->show(GTK_MESSAGE_ERROR, job.error());
      return;
    }
    const std::string requestId = dialog::requestIdText(queue, *job);
    // Flushed now, so a program reading the output gets the request id without waiting for the
    // user to close the message.
    if (setup_.out != nullptr) *setup_.out << requestId << '\n' << std::flush;
    // Set before the synchronisation, which reads it to turn the Print button off. The window
    // itself closes when the message does.
    outcome_ = Outcome::kPrinted;
    synchronizeAll();
    messages_->show(GTK_MESSAGE_INFO,
                    // TRANSLATORS: the queue's name, then the job's request id ("office-12").
                    formatMessage(tr("The job was sent to %1$s: %2$s."), {queue, requestId}),
                    [this] { dismiss(); });
  }

  // Brings the tab of the panel that stopped the print to the front; says so when the panel
  // showed no alert of its own.
  void showStoppingPanel(const dialog::PrintStepResult& step) {
    const auto& panels = dialog_.panels();
    // If there was an alert but no panel refused, the loop does not run: the alert has already
    // told the user. Changing the page goes through onSwitchPage, so the dialog's current panel
    // follows the tab.
    for (std::size_t i = 0; step.refusedBy && i < panels.size(); ++i) {
      if (panels[i].bundleName != *step.refusedBy) continue;
      gtk_notebook_set_current_page(parts_.pages, static_cast<int>(i));
      if (!step.alertDuringStep) {
        messages_->show(GTK_MESSAGE_WARNING,
                        // TRANSLATORS: the name of a page of the window (Security …).
                        formatMessage(tr("The %1$s page stopped the print."), {panels[i].name}));
      }
    }
  }

  // The window closes (Cancel, its close button, the request id's message closed).
  void dismiss() {
    // kPrinted must survive: after a job is sent, closing the message also ends here. The window
    // is only hidden; the destructor destroys it.
    if (outcome_ == Outcome::kOpen) outcome_ = Outcome::kClosed;
    gtk_widget_set_visible(GTK_WIDGET(window_), FALSE);
    if (loop_ != nullptr) g_main_loop_quit(loop_);
  }

  Outcome run() {
    gtk_window_present(window_);
    // If the window was dismissed before the loop exists, nothing would be left to quit it, so the
    // wait is skipped. Otherwise the loop ends in dismiss(), not when outcome_ changes, which
    // leaves the success message up until it is closed.
    if (outcome_ == Outcome::kOpen) {
      loop_ = g_main_loop_new(nullptr, FALSE);
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
      loop_ = nullptr;
    }
    return outcome_;
  }

  // Writes one PNG per tab, named after the panel's bundleName, and "Summary.png" for the last. It
  // stops at the first failure and returns the reason; pictures already written stay. A folder
  // that exists already is no error.
  Expected<void, std::string> saveScreenshots(const std::string& folder) {
    const auto fail = [](std::string reason) { return Unexpected{std::move(reason)}; };
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) return fail("cannot make the folder " + folder + ": " + failure.message());
    gtk_window_present(window_);
    if (!waitForFrames(GTK_WIDGET(window_), 1)) return fail("the window was never shown");
    const auto& panels = dialog_.panels();
    const int pages = gtk_notebook_get_n_pages(parts_.pages);
    for (int page = 0; page < pages; ++page) {
      gtk_notebook_set_current_page(parts_.pages, page);
      const std::size_t index = static_cast<std::size_t>(page);
      const std::string name = index < panels.size() ? panels[index].bundleName : "Summary";
      const std::string path = (std::filesystem::path{folder} / (name + ".png")).string();
      // The first frame lays out the tab shown, the second draws whatever the first left.
      if (!waitForFrames(GTK_WIDGET(window_), 2)) return fail("the window did not draw " + name);
      if (!saveWidgetPicture(GTK_WIDGET(window_), path)) return fail("cannot write " + path);
    }
    return {};
  }

  // Held by reference, so the dialog must outlive the window.
  dialog::PrintDialog& dialog_;
  PrintWindowSetup setup_;
  std::optional<std::string> document_;
  GtkWindow* window_;  // a reference of ours
  // Optional so that the destructor can end it before the window is destroyed.
  std::optional<detail::MessageQueue> messages_;
  Parts parts_;
  std::vector<std::unique_ptr<PanelRenderer>>
      renderers_;  // by panel; null for a panel without a view
  std::vector<dialog::PageSizeChoice> pageSizes_;
  std::vector<std::string> paperTitles_;                   // what the paper drop-down shows
  std::vector<std::optional<std::string>> paperKeywords_;  // its items' page sizes
  // True while showPaper changes the drop-down; onPaperSelected then ignores the signal.
  bool synchronizing_ = false;
  GtkFileChooserNative* fileChooser_ = nullptr;  // a reference of ours while it is open
  Outcome outcome_ = Outcome::kOpen;
  // Set just while run() waits, so dismiss() can tell whether there is a loop to quit.
  GMainLoop* loop_ = nullptr;
  detail::Connections connections_;
};

PrintWindow::PrintWindow(dialog::PrintDialog& dialog, PrintWindowSetup setup)
    : impl_(std::make_unique<Impl>(dialog, std::move(setup))) {}
// Defaulted here, where Impl is complete, as the unique_ptr needs that to delete it.
PrintWindow::~PrintWindow() = default;
GtkWindow* PrintWindow::window() const noexcept { return impl_->window_; }
const PrintWindow::Parts& PrintWindow::parts() const noexcept { return impl_->parts_; }
// An index out of range throws std::out_of_range. The panel must have a view, since the entry of
// one without is null.
PanelRenderer& PrintWindow::renderer(std::size_t panel) const {
  return *impl_->renderers_.at(panel);
}

// Without an interactive setup the message is dropped, so no alert window waits for an answer.
void PrintWindow::showAlert(const std::string& message) {
  if (impl_->setup_.interactive) impl_->messages_->show(GTK_MESSAGE_WARNING, message);
}

GtkWindow* PrintWindow::message() const noexcept { return impl_->messages_->current(); }
PrintWindow::Outcome PrintWindow::outcome() const noexcept { return impl_->outcome_; }
PrintWindow::Outcome PrintWindow::run() { return impl_->run(); }

Expected<void, std::string> PrintWindow::saveScreenshots(const std::string& folder) {
  return impl_->saveScreenshots(folder);
}

}  // namespace vezel4::gui
