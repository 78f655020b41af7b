/*
 * Drives GTK widgets through the X server and reads back what they show. RenderedNib loads a nib
 * into an ActionRecorder, draws its view with a PanelRenderer and puts the result in a mapped
 * TestWindow; Keyboard and click() then send XTest events to such a window. Input takes effect
 * only when the main loop runs, so the helpers that send it end in settle(), and results that
 * arrive later are awaited with runUntil(). ShownTexts, listRows(), itemTitles() and labelColour()
 * read state from the widgets themselves, not from the toolkit objects behind them.
 */
#include "gtk_test_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "gui/snapshot.h"

namespace vezel4::gui::testing {
namespace {

// GDK's own connection, so XSync in settle() also covers the events faked here. GDK must be
// running on its X11 backend.
Display* xDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

}  // namespace

// Only the root view is kept; every other outlet name is accepted and ignored, so a nib may name
// controls freely.
bool ActionRecorder::setOutlet(std::string_view name, const toolkit::NSObjectRef& object) {
  if (name == "pdeView") return toolkit::connectOutlet(name, object, toolkit::outlet(name, view));
  return true;
}

bool ActionRecorder::respondsToSelector(std::string_view selector) const {
  return selector == selector_;
}

// Records which control sent the action, in order of arrival. A null sender fails the cast too and
// is recorded as "(not a view)".
bool ActionRecorder::performSelector(std::string_view selector, toolkit::NSObject* sender) {
  if (selector != selector_) return false;
  const auto* control = dynamic_cast<const toolkit::NSView*>(sender);
  actions.push_back(control != nullptr ? control->identifier() : "(not a view)");
  return true;
}

RenderedNib::RenderedNib(std::string_view nib, std::string selector,
                         const toolkit::ClassFactory& classes)
    : owner(std::make_shared<ActionRecorder>(std::move(selector))) {
  EXPECT_TRUE(toolkit::loadNib(nib, *owner, classes, "TestNib"));
  // Without a root view, renderer and window stay null; the destructor copes with that.
  if (owner->view == nullptr) return;
  renderer = std::make_unique<PanelRenderer>(*owner->view);
  window = std::make_unique<TestWindow>(renderer->widget());
}

RenderedNib::~RenderedNib() {
  // Editing ends while the edited field still exists. The window goes before the renderer, so that
  // it lets go of the renderer's widget while the renderer is still there.
  toolkit::NSText::fieldEditor().endEditing();
  window.reset();
  renderer.reset();
}

// The condition is tested before the loop runs, so one that already holds costs nothing, and once
// more after the deadline. A condition that is always false simply runs the loop for `seconds`.
bool runUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    // The iteration never blocks, as that could outlast the deadline; the sleep of 1 ms keeps an
    // idle wait from spinning.
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) g_usleep(1000);
  }
  return true;
}

void settle() {
  // Waits until the server has handled all requests sent so far, by which time the events they
  // caused have reached this client. False keeps those events in the queue; True would discard
  // them.
  XSync(xDisplay(), False);
  // Two quiet passes: handling one event can queue a source that is ready at once.
  for (int quiet = 0; quiet < 2;) {
    if (g_main_context_iteration(nullptr, FALSE)) {
      quiet = 0;
    } else {
      ++quiet;
    }
  }
}

TestWindow::TestWindow(GtkWidget* child) : window_(GTK_WINDOW(gtk_window_new())) {
  g_object_ref(window_);  // kept until the destructor, whatever the window manager does
  gtk_window_set_child(window_, child);
  gtk_window_present(window_);
  EXPECT_TRUE(runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(window_)); }))
      << "the window was never mapped";
  settle();
}

TestWindow::~TestWindow() {
  // The child is taken out first, so that destroying the window does not destroy a child that its
  // owner still holds.
  gtk_window_set_child(window_, nullptr);
  gtk_window_destroy(window_);
  g_object_unref(window_);
  settle();
}

// Sets the X focus directly, without relying on a window manager. The window must be mapped
// already: X refuses the focus to a window that is not viewable.
Keyboard::Keyboard(GtkWindow* window) : window_(window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  XSetInputFocus(xDisplay(), gdk_x11_surface_get_xid(surface), RevertToParent, CurrentTime);
  settle();
}

// Presses and releases one key with no modifier held, so the key gives its unshifted character.
void Keyboard::stroke(unsigned long keysym) const {
  Display* display = xDisplay();
  const KeyCode code = XKeysymToKeycode(display, keysym);
  ASSERT_NE(code, 0) << "no key for keysym " << keysym;
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  settle();
}

void Keyboard::type(std::string_view text) const {
  for (const char c : text) {
    // XStringToKeysym takes keysym names. Letters and digits are their own names, but a space is
    // called "space"; punctuation has names too, so a character such as "." fails the check below.
    const std::string name = c == ' ' ? "space" : std::string(1, c);
    const KeySym keysym = XStringToKeysym(name.c_str());
    ASSERT_NE(keysym, static_cast<KeySym>(NoSymbol)) << "cannot type '" << c << "'";
    stroke(keysym);
  }
}

void Keyboard::press(const char* keysym) const {
  const KeySym symbol = XStringToKeysym(keysym);
  ASSERT_NE(symbol, static_cast<KeySym>(NoSymbol)) << "no keysym " << keysym;
  stroke(symbol);
}

void click(GtkWidget* widget) {
  ASSERT_TRUE(gtk_widget_get_mapped(widget)) << G_OBJECT_TYPE_NAME(widget) << " is not shown";
  // An open popover is a native with its own surface, so a list row is located relative to the
  // popover, not to the main window.
  GtkNative* native = gtk_widget_get_native(widget);
  // Where the widget is is known once its window has drawn it (a new window is laid out in its
  // first frame).
  EXPECT_TRUE(waitForFrames(widget, 1)) << "the window never drew";
  // The point goes from widget to native to surface to screen. For a widget of 80 x 24 at (10, 20)
  // the middle is (40, 12), or (50, 32) in the native; with a shadow of 14 on each side that is
  // (64, 46) on the surface, which X then translates to the root window.
  const graphene_point_t middle{static_cast<float>(gtk_widget_get_width(widget)) / 2.0F,
                                static_cast<float>(gtk_widget_get_height(widget)) / 2.0F};
  graphene_point_t inNative{};
  ASSERT_TRUE(gtk_widget_compute_point(widget, GTK_WIDGET(native), &middle, &inNative));
  // The surface may be larger than the window widget (a shadow drawn around it).
  double offsetX = 0;
  double offsetY = 0;
  gtk_native_get_surface_transform(native, &offsetX, &offsetY);
  Display* display = xDisplay();
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, gdk_x11_surface_get_xid(gtk_native_get_surface(native)),
                        DefaultRootWindow(display), static_cast<int>(inNative.x + offsetX),
                        static_cast<int>(inNative.y + offsetY), &rootX, &rootY, &child);
  // Each step is settled before the next, so GTK has seen the pointer enter the widget before the
  // button goes down, and the press before the release.
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  settle();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  settle();
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  settle();
}

// An entry leaves its editing to an inner GtkText; the caret, the selection, the buffer and the
// "insert-text" signal are reached through that.
GtkEditable* textOf(GtkWidget* entry) { return gtk_editable_get_delegate(GTK_EDITABLE(entry)); }

namespace {

// Counts the "insert-text" emissions on one text widget, whoever stops them.
struct InsertionCount {
  // An emission hook is called for every instance, hence the comparison with `text`. It runs
  // before the connected handlers, so an insertion they stop still counts. Returning TRUE keeps
  // the hook installed.
  static gboolean hook(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
    auto* self = static_cast<InsertionCount*>(data);
    if (g_value_get_object(&values[0]) == self->text) ++self->count;
    return TRUE;
  }
  GObject* text;
  int count = 0;
};

}  // namespace

// The clipboard is read asynchronously, so the paste must be awaited. A change of text would be no
// sign of it, because a field may refuse the whole paste; the attempted insertion is.
void paste(GtkWidget* entry, std::string_view text) {
  GtkEditable* editable = textOf(entry);
  gdk_clipboard_set_text(gtk_widget_get_clipboard(entry), std::string{text}.c_str());
  InsertionCount insertions{G_OBJECT(editable)};
  const guint signal = g_signal_lookup("insert-text", GTK_TYPE_EDITABLE);
  const gulong hook =
      g_signal_add_emission_hook(signal, 0, &InsertionCount::hook, &insertions, nullptr);
  g_signal_emit_by_name(editable, "paste-clipboard");
  // EXPECT rather than ASSERT: returning here would leave the hook installed with a pointer to the
  // local `insertions`.
  EXPECT_TRUE(runUntil([&] { return insertions.count > 0; })) << "the paste never arrived";
  g_signal_remove_emission_hook(signal, hook);
  settle();
}

// Records the buffer's text after each change from now on; the text already there is not recorded.
// The handler keeps `this`, so the object must stay where it is, and the reference keeps the
// buffer alive for the disconnection.
ShownTexts::ShownTexts(GtkWidget* entry)
    : buffer_(gtk_text_get_buffer(GTK_TEXT(textOf(entry)))),
      handler_(g_signal_connect_data(buffer_, "notify::text",
                                     reinterpret_cast<GCallback>(&onChanged), this, nullptr,
                                     GConnectFlags{})) {
  g_object_ref(buffer_);
}

ShownTexts::~ShownTexts() {
  g_signal_handler_disconnect(buffer_, handler_);
  g_object_unref(buffer_);
}

void ShownTexts::onChanged(GObject* buffer, GParamSpec*, gpointer data) {
  static_cast<ShownTexts*>(data)->texts_.emplace_back(
      gtk_entry_buffer_get_text(GTK_ENTRY_BUFFER(buffer)));
}

std::ostream& operator<<(std::ostream& out, const ListRow& row) {
  return out << row.title << (row.sensitive ? "" : " (insensitive)");
}

// Depth first, and `widget` itself counts as a match.
GtkWidget* findDescendant(GtkWidget* widget, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = findDescendant(child, type)) return found;
  }
  return nullptr;
}

namespace {

// Takes each mapped label as one row. gtk_widget_is_sensitive also considers the ancestors, so a
// label inside an insensitive row is reported as insensitive.
void collectRows(GtkWidget* widget, std::vector<ListRow>& rows) {
  if (GTK_IS_LABEL(widget) && gtk_widget_get_mapped(widget)) {
    rows.push_back({gtk_label_get_text(GTK_LABEL(widget)), gtk_widget_is_sensitive(widget) != 0});
    return;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    collectRows(child, rows);
  }
}

GtkPopover* popoverOf(GtkWidget* dropDown) {
  for (GtkWidget* child = gtk_widget_get_first_child(dropDown); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_POPOVER(child)) return GTK_POPOVER(child);
  }
  return nullptr;
}

}  // namespace

// The rows appear only as the opened list is laid out, so each attempt collects them afresh until
// there are as many as the model has items. With three items and two labels mapped, it tries
// again. After a timeout the rows of the last attempt are returned.
std::vector<ListRow> listRows(GtkWidget* dropDown) {
  std::vector<ListRow> rows;
  GtkPopover* popover = popoverOf(dropDown);
  if (popover == nullptr) {
    ADD_FAILURE() << "the drop-down has no list";
    return rows;
  }
  gtk_popover_popup(popover);
  const guint items = g_list_model_get_n_items(gtk_drop_down_get_model(GTK_DROP_DOWN(dropDown)));
  EXPECT_TRUE(runUntil([&] {
    rows.clear();
    collectRows(GTK_WIDGET(popover), rows);
    return rows.size() == items;
  })) << "the list shows "
      << rows.size() << " of " << items << " items";
  gtk_popover_popdown(popover);
  settle();
  return rows;
}

void clickListRow(GtkWidget* dropDown, guint position) {
  GtkPopover* popover = popoverOf(dropDown);
  ASSERT_NE(popover, nullptr) << "the drop-down has no list";
  gtk_popover_popup(popover);
  // The list view's children are its rows, in the order of their positions.
  GtkWidget* list = findDescendant(GTK_WIDGET(popover), GTK_TYPE_LIST_VIEW);
  ASSERT_NE(list, nullptr);
  GtkWidget* row = nullptr;
  ASSERT_TRUE(runUntil([&] {
    // Looked up anew on each attempt, since the list may still be building its rows. Position 2 is
    // the first child's second sibling; a position past the end stays null until the wait fails.
    row = gtk_widget_get_first_child(list);
    for (guint i = 0; row != nullptr && i < position; ++i) row = gtk_widget_get_next_sibling(row);
    return row != nullptr && gtk_widget_get_mapped(row);
  })) << "the list shows no row "
      << position;
  click(row);
  EXPECT_TRUE(runUntil([&] { return !gtk_widget_get_visible(GTK_WIDGET(popover)); }))
      << "the list stays open";
  settle();
}

std::vector<std::string> itemTitles(GtkWidget* dropDown) {
  GListModel* model = gtk_drop_down_get_model(GTK_DROP_DOWN(dropDown));
  std::vector<std::string> titles;
  for (guint i = 0; i < g_list_model_get_n_items(model); ++i) {
    // The cast requires the drop-down's model to be a GtkStringList.
    titles.emplace_back(gtk_string_list_get_string(GTK_STRING_LIST(model), i));
  }
  return titles;
}

// Selects through the property, without opening the list; of equal titles the first is taken. True
// means the title was found, not that the selection was kept: a handler may have put it back.
bool pick(GtkWidget* dropDown, std::string_view title) {
  const std::vector<std::string> titles = itemTitles(dropDown);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (titles[i] == title) {
      gtk_drop_down_set_selected(GTK_DROP_DOWN(dropDown), static_cast<guint>(i));
      settle();
      return true;
    }
  }
  return false;
}

// Reads only the label's own Pango attributes, so a colour from CSS gives nullopt. The iterator
// stays on its first range, which makes this the colour at the start of the text.
std::optional<std::array<int, 3>> labelColour(GtkWidget* label) {
  PangoAttrList* attributes = gtk_label_get_attributes(GTK_LABEL(label));
  if (attributes == nullptr) return std::nullopt;
  std::optional<std::array<int, 3>> colour;
  PangoAttrIterator* iterator = pango_attr_list_get_iterator(attributes);
  if (PangoAttribute* found = pango_attr_iterator_get(iterator, PANGO_ATTR_FOREGROUND)) {
    const PangoColor& c = reinterpret_cast<PangoAttrColor*>(found)->color;
    // Pango has 16 bits per channel: 65535 / 257 = 255, and 32896 / 257 = 128.
    const auto eight = [](guint16 v) { return static_cast<int>(std::lround(v / 257.0)); };
    colour = std::array<int, 3>{eight(c.red), eight(c.green), eight(c.blue)};
  }
  pango_attr_iterator_destroy(iterator);
  return colour;
}

}  // namespace vezel4::gui::testing
