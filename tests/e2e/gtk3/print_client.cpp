// An application's print dialog, as Firefox, LibreOffice and Evince show it on Debian 12: GTK 3's
// GtkPrintUnixDialog with GTK's own CUPS backend, driven as a person drives it. The printer's
// options come from its PPD through CUPS (CUPS_SERVER names the spooler); choices are picked in
// their drop-downs, and text is typed into the option entries with real key presses (XTest, on
// the X display the program runs on); Print is clicked, and the document is sent as the
// application's print job (GtkPrintJob with the dialog's printer, settings and page setup).
//
// Usage: vezel4-gtk3-print-client --printer QUEUE [--document FILE] [--title TEXT]
//            [--choose "LABEL=CHOICE"]… [--type "LABEL=TEXT"]… [--type-secret LABEL]…
//            [--screenshot PNG]
//   LABEL      the option's text as the dialog shows it, in the language the dialog runs in
//              ("Secure Print ID"; "Kennung für vertraulichen Druck" under LANG=de_DE.UTF-8)
//   --type-secret  types the next line of standard input (a password stays off the command line)
//   --screenshot   after the values are in, draws the dialog into PNG and closes it without printing
// Standard output: one "printer: NAME" line for every printer the dialog can offer; once the
// values are in, "conflicts: yes" or "conflicts: no" (whether the dialog says that some of its
// settings conflict); then "sent" once the job is handed to CUPS. Exit status 0 done, 1 a step
// failed (said on standard error), 2 usage.

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Choice {
  std::string label;
  std::string value;
};

struct Request {
  std::string printer;
  std::string document;
  std::string title = "gtk3 job";
  std::vector<Choice> choices;
  std::vector<Choice> typed;  // value empty: read from standard input
  std::string screenshot;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "vezel4-gtk3-print-client: " << message << '\n';
  std::exit(1);
}

std::optional<Choice> split(std::string_view text) {
  const auto at = text.find('=');
  if (at == std::string_view::npos) return std::nullopt;
  return Choice{std::string{text.substr(0, at)}, std::string{text.substr(at + 1)}};
}

std::optional<Request> parse(int argc, char** argv) {
  Request request;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--printer") {
      request.printer = value;
    } else if (flag == "--document") {
      request.document = value;
    } else if (flag == "--title") {
      request.title = value;
    } else if (flag == "--screenshot") {
      request.screenshot = value;
    } else if (flag == "--type-secret") {
      request.typed.push_back({value, {}});
    } else if (auto pair = split(value); pair && (flag == "--choose" || flag == "--type")) {
      (flag == "--choose" ? request.choices : request.typed).push_back(*pair);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || request.printer.empty()) return std::nullopt;
  if (request.document.empty() && request.screenshot.empty()) return std::nullopt;
  return request;
}

// ---- The main loop and the X server -----------------------------------------------------------

Display* xDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Handles what the X server and GTK have pending.
void settle() {
  XSync(xDisplay(), False);
  for (int round = 0; round < 3; ++round) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2000);
  }
}

bool runUntil(const std::function<bool()>& done, double seconds) {
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Waits for one whole frame of the widget's window, so that every layout asked for before is
// done: a line the dialog has just shown (its conflict line) moves the buttons below it only when
// the frame clock lays the window out, which a loaded machine may not have done yet.
void waitForFrame(GtkWidget* widget) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (clock == nullptr) return;
  bool painted = false;
  const gulong handler = g_signal_connect(
      clock, "after-paint",
      G_CALLBACK(+[](GdkFrameClock*, gpointer data) { *static_cast<bool*>(data) = true; }),
      &painted);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
  const bool done = runUntil([&] { return painted; }, 10);
  g_signal_handler_disconnect(clock, handler);
  if (!done) fail("the dialog drew no frame within 10 s");
}

// A click at the widget's centre, where it is once the window's layout is done.
void click(GtkWidget* widget) {
  if (!gtk_widget_get_mapped(widget))
    fail(std::string{G_OBJECT_TYPE_NAME(widget)} + " is not shown");
  settle();
  waitForFrame(widget);
  GtkAllocation allocation{};
  gtk_widget_get_allocation(widget, &allocation);
  int x = 0;
  int y = 0;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), allocation.width / 2,
                                   allocation.height / 2, &x, &y);
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(widget)), &originX, &originY);
  Display* display = xDisplay();
  XTestFakeMotionEvent(display, -1, originX + x, originY + y, CurrentTime);
  settle();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  settle();
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  settle();
}

// One key press and release for each character (printable ASCII), with Shift where the key's
// plain level is another character, as a person types it.
void type(std::string_view text) {
  Display* display = xDisplay();
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (const char c : text) {
    const auto keysym = static_cast<KeySym>(static_cast<unsigned char>(c));  // Latin-1 keysyms
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (c < 0x20 || c > 0x7E || code == 0) fail("cannot type a character of the text");
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    settle();
  }
}

// Ctrl+A: the focused entry selects all its text, so that what is typed next replaces it.
void selectAll() {
  Display* display = xDisplay();
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode a = XKeysymToKeycode(display, XK_a);
  XTestFakeKeyEvent(display, control, True, CurrentTime);
  XTestFakeKeyEvent(display, a, True, CurrentTime);
  XTestFakeKeyEvent(display, a, False, CurrentTime);
  XTestFakeKeyEvent(display, control, False, CurrentTime);
  settle();
}

// ---- The dialog's widgets ---------------------------------------------------------------------

void collect(GtkWidget* widget, const std::function<bool(GtkWidget*)>& wanted,
             std::vector<GtkWidget*>& found) {
  if (wanted(widget)) found.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next) {
      collect(GTK_WIDGET(child->data), wanted, found);
    }
    g_list_free(children);
  }
}

std::vector<GtkWidget*> descendants(GtkWidget* root,
                                    const std::function<bool(GtkWidget*)>& wanted) {
  std::vector<GtkWidget*> found;
  collect(root, wanted, found);
  return found;
}

std::string withoutMnemonic(const char* text) {
  std::string plain;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c != '_') plain.push_back(*c);
  }
  return plain;
}

// The widget of the printer option whose label reads LABEL (the dialog writes "LABEL:").
GtkWidget* optionWidget(GtkWidget* dialog, const std::string& label) {
  for (GtkWidget* widget : descendants(dialog, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) {
    const std::string text = withoutMnemonic(gtk_label_get_label(GTK_LABEL(widget)));
    if (text == label || text == label + ":") {
      if (GtkWidget* target = gtk_label_get_mnemonic_widget(GTK_LABEL(widget))) return target;
    }
  }
  return nullptr;
}

// Brings the notebook page that holds `widget` to the front.
void showPageOf(GtkWidget* widget) {
  for (GtkWidget* child = widget; child != nullptr; child = gtk_widget_get_parent(child)) {
    GtkWidget* parent = gtk_widget_get_parent(child);
    if (parent != nullptr && GTK_IS_NOTEBOOK(parent)) {
      gtk_notebook_set_current_page(GTK_NOTEBOOK(parent),
                                    gtk_notebook_page_num(GTK_NOTEBOOK(parent), child));
    }
  }
  settle();
}

void choose(GtkWidget* dialog, const Choice& choice) {
  GtkWidget* option = optionWidget(dialog, choice.label);
  if (option == nullptr) fail("no option \"" + choice.label + "\" in the dialog");
  showPageOf(option);
  const auto combos = descendants(option, [](GtkWidget* w) { return GTK_IS_COMBO_BOX(w); });
  if (combos.empty()) fail("option \"" + choice.label + "\" has no drop-down");
  GtkComboBox* combo = GTK_COMBO_BOX(combos.front());
  GtkTreeModel* model = gtk_combo_box_get_model(combo);
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    const bool match = text != nullptr && choice.value == text;
    g_free(text);
    if (match) {
      gtk_combo_box_set_active_iter(combo, &iter);  // what a click on the item does
      settle();
      return;
    }
  }
  fail("option \"" + choice.label + "\" has no choice \"" + choice.value + "\"");
}

void typeInto(GtkWidget* dialog, const Choice& typed) {
  GtkWidget* option = optionWidget(dialog, typed.label);
  if (option == nullptr) fail("no option \"" + typed.label + "\" in the dialog");
  showPageOf(option);
  const auto entries = descendants(
      option, [](GtkWidget* w) { return GTK_IS_ENTRY(w) && gtk_widget_get_visible(w); });
  if (entries.empty()) fail("option \"" + typed.label + "\" has no text entry");
  GtkWidget* entry = entries.front();
  std::string text = typed.value;
  if (text.empty() && !std::getline(std::cin, text))
    fail("no line on standard input for \"" + typed.label + "\"");
  click(entry);
  if (!gtk_widget_has_focus(entry))
    fail("the entry of \"" + typed.label + "\" did not take the focus");
  selectAll();  // the entry shows the current choice ("None") until something is typed
  type(text);
  if (gtk_entry_get_text(GTK_ENTRY(entry)) != text)
    fail("the entry of \"" + typed.label + "\" did not take the text");
}

// Whether the dialog shows its line that some of the chosen settings conflict (the PPD's
// constraints, as GTK's CUPS backend applies them), in the language the dialog runs in: the line
// is GTK's own text, from GTK's catalogue.
bool showsConflicts(GtkWidget* dialog) {
  settle();
  const std::string line = g_dgettext("gtk30", "Some of the settings in the dialog conflict");
  for (GtkWidget* widget : descendants(dialog, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) {
    if (gtk_label_get_text(GTK_LABEL(widget)) == line && gtk_widget_is_visible(widget)) return true;
  }
  return false;
}

// The dialog's Print button, found by what it does (its label is the dialog's language's).
GtkWidget* printButton(GtkWidget* dialog) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  if (button == nullptr) fail("the dialog has no Print button");
  return button;
}

void saveScreenshot(GtkWidget* dialog, const std::string& path) {
  GdkWindow* window = gtk_widget_get_window(dialog);
  settle();
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                  gdk_window_get_height(window));
  if (picture == nullptr) fail("cannot read the dialog's window");
  GError* error = nullptr;
  const gboolean saved = gdk_pixbuf_save(picture, path.c_str(), "png", &error, nullptr);
  g_object_unref(picture);
  if (!saved) {
    const std::string reason = error->message;
    g_error_free(error);
    fail("cannot write " + path + ": " + reason);
  }
}

// Every printer GTK's backends can offer, as the dialog lists them.
void listPrinters() {
  gtk_enumerate_printers(
      [](GtkPrinter* printer, gpointer) -> gboolean {
        std::cout << "printer: " << gtk_printer_get_name(printer) << '\n';
        return FALSE;
      },
      nullptr, nullptr, TRUE);
  std::cout.flush();
}

struct Sending {
  bool done = false;
  std::string error;
};

void sendJob(GtkPrintUnixDialog* dialog, const Request& request) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
  GtkPrintJob* job = gtk_print_job_new(request.title.c_str(), printer, settings,
                                       gtk_print_unix_dialog_get_page_setup(dialog));
  g_object_unref(settings);
  GError* error = nullptr;
  if (!gtk_print_job_set_source_file(job, request.document.c_str(), &error)) {
    const std::string reason = error->message;
    g_error_free(error);
    fail("cannot read " + request.document + ": " + reason);
  }
  Sending sending;
  gtk_print_job_send(
      job,
      [](GtkPrintJob*, gpointer data, const GError* sendError) {
        auto* state = static_cast<Sending*>(data);
        if (sendError != nullptr) state->error = sendError->message;
        state->done = true;
      },
      &sending, nullptr);
  if (!runUntil([&] { return sending.done; }, 60)) fail("the job was not sent within 60 s");
  g_object_unref(job);
  if (!sending.error.empty()) fail("GTK could not send the job: " + sending.error);
  std::cout << "sent\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Request> request = parse(argc, argv);
  if (!request) {
    std::cerr << "usage: vezel4-gtk3-print-client --printer QUEUE (--document FILE | --screenshot "
                 "PNG) "
                 "[--title TEXT] [--choose LABEL=CHOICE]... [--type LABEL=TEXT]... [--type-secret "
                 "LABEL]...\n";
    return 2;
  }
  if (!gtk_init_check(&argc, &argv) || !GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    fail("needs an X display");
  }
  listPrinters();

  GtkWidget* dialog = gtk_print_unix_dialog_new("Print", nullptr);
  auto* unixDialog = GTK_PRINT_UNIX_DIALOG(dialog);
  GtkPrintSettings* wanted = gtk_print_settings_new();
  gtk_print_settings_set_printer(wanted, request->printer.c_str());
  gtk_print_unix_dialog_set_settings(unixDialog, wanted);
  g_object_unref(wanted);
  gint response = GTK_RESPONSE_NONE;
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint id, gpointer data) {
                     *static_cast<gint*>(data) = id;
                   }),
                   &response);
  // Tall enough for a picture to show every Security field.
  if (!request->screenshot.empty()) gtk_window_set_default_size(GTK_WINDOW(dialog), 680, 580);
  gtk_widget_show(dialog);

  // The printer's options are shown once the backend has read its PPD from CUPS.
  const std::string firstLabel =
      !request->typed.empty()
          ? request->typed.front().label
          : (!request->choices.empty() ? request->choices.front().label : std::string{});
  const bool ready = runUntil(
      [&] {
        GtkPrinter* selected = gtk_print_unix_dialog_get_selected_printer(unixDialog);
        return selected != nullptr && request->printer == gtk_printer_get_name(selected) &&
               (firstLabel.empty() || optionWidget(dialog, firstLabel) != nullptr);
      },
      30);
  if (!ready)
    fail("the dialog did not show printer " + request->printer + " with its options within 30 s");
  settle();
  XSetInputFocus(xDisplay(), GDK_WINDOW_XID(gtk_widget_get_window(dialog)), RevertToParent,
                 CurrentTime);
  settle();

  for (const Choice& choice : request->choices) choose(dialog, choice);
  for (const Choice& typed : request->typed) typeInto(dialog, typed);
  std::cout << "conflicts: " << (showsConflicts(dialog) ? "yes" : "no") << '\n';
  std::cout.flush();

  if (!request->screenshot.empty()) {
    saveScreenshot(dialog, request->screenshot);
    gtk_widget_destroy(dialog);
    return 0;
  }
  // On a loaded machine a click on Print is now and then lost even so (seen with the asan-ubsan
  // suite 17 tests at a time, and with eight busy processes on two cores: the dialog stays, the
  // button shown and sensitive, no other window, and a second click prints); a person clicks
  // again.
  GtkWidget* print = printButton(dialog);
  bool answered = false;
  for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
    click(print);
    answered = runUntil([&] { return response != GTK_RESPONSE_NONE; }, 5);
  }
  if (!answered) fail("three clicks on Print did not close the dialog");
  if (response != GTK_RESPONSE_OK) fail("the dialog answered " + std::to_string(response));
  gtk_widget_hide(dialog);
  sendJob(unixDialog, *request);
  gtk_widget_destroy(dialog);
  return 0;
}
