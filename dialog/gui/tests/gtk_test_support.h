#pragma once
// What the window's tests share: a toplevel window on the test's X display, the main loop run
// until GTK has handled what is pending, a keyboard that types through the X server (XTest) as a
// person does, and readers of what a widget shows.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/panel_renderer.h"
#include "toolkit/toolkit.h"

namespace vezel4::gui::testing {

// A nib's owner for views made from nib text: keeps the top view ("pdeView"), takes every other
// outlet, and records each action `selector` it receives by the sender's outlet name.
class ActionRecorder final : public toolkit::NSObject {
 public:
  explicit ActionRecorder(std::string selector) : selector_(std::move(selector)) {}
  bool setOutlet(std::string_view name, const toolkit::NSObjectRef& object) override;
  [[nodiscard]] bool respondsToSelector(std::string_view selector) const override;
  bool performSelector(std::string_view selector, toolkit::NSObject* sender) override;

  std::shared_ptr<toolkit::NSView> view;
  std::vector<std::string> actions;

 private:
  std::string selector_;
};

class TestWindow;

// Views made from nib text (`classes` makes the classes beyond the toolkit's), with an
// ActionRecorder for `selector` as the owner, drawn by a renderer in a window. Editing still
// going on ends with it.
struct RenderedNib {
  RenderedNib(std::string_view nib, std::string selector,
              const toolkit::ClassFactory& classes = {});
  RenderedNib(const RenderedNib&) = delete;
  RenderedNib& operator=(const RenderedNib&) = delete;
  ~RenderedNib();

  // The view with the outlet name `outlet` as a T (a test failure when there is none).
  template <class T = toolkit::NSView>
  T& view(std::string_view outlet) const {
    auto* found = dynamic_cast<T*>(owner->view->viewWithIdentifier(outlet));
    if (found == nullptr) ADD_FAILURE() << "no view " << outlet;
    return *found;
  }
  [[nodiscard]] GtkWidget* widget(std::string_view outlet) const {
    return renderer->widgetFor(view(outlet));
  }

  std::shared_ptr<ActionRecorder> owner;
  std::unique_ptr<PanelRenderer> renderer;
  std::unique_ptr<TestWindow> window;
};

// Runs the main loop until `done()` holds or `seconds` have passed; the result is done().
bool runUntil(const std::function<bool()>& done, double seconds = 5.0);

// Handles every event and source that is ready now, after the X server has sent what it has.
void settle();

// A window showing `child` (borrowed: the window takes a reference), presented and mapped.
class TestWindow {
 public:
  explicit TestWindow(GtkWidget* child);
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow();
  [[nodiscard]] GtkWindow* window() const noexcept { return window_; }

 private:
  GtkWindow* window_;
};

// Key presses made by the X server (XTest) into the window that has the input focus: they reach
// the focused widget exactly as a person's typing does (key events, input method, commit).
class Keyboard {
 public:
  // Gives `window` the X input focus.
  explicit Keyboard(GtkWindow* window);
  // Types `text`: lower-case ASCII letters, digits and spaces.
  void type(std::string_view text) const;
  // Presses and releases the key named `keysym` ("Return", "BackSpace", "Delete", "Home").
  void press(const char* keysym) const;

 private:
  void stroke(unsigned long keysym) const;
  GtkWindow* window_;
};

// A click of the first pointer button at the middle of `widget` (mapped, in a window of this
// process), made by the X server (XTest) as a person's click is: the widget's gestures see a
// press and a release. Returns once GTK has handled both.
void click(GtkWidget* widget);

// The text widget of an entry or password entry (where the text and the caret are).
[[nodiscard]] GtkEditable* textOf(GtkWidget* entry);

// Pastes `text` into the entry through the clipboard, as the entry's paste command does, and
// returns once the entry has handled it (taken or refused).
void paste(GtkWidget* entry, std::string_view text);

// Every text an entry's buffer holds from now on, one per change: what the entry ever showed.
class ShownTexts {
 public:
  explicit ShownTexts(GtkWidget* entry);
  ShownTexts(const ShownTexts&) = delete;
  ShownTexts& operator=(const ShownTexts&) = delete;
  ~ShownTexts();
  [[nodiscard]] const std::vector<std::string>& texts() const noexcept { return texts_; }

 private:
  static void onChanged(GObject* buffer, GParamSpec*, gpointer data);
  GtkEntryBuffer* buffer_;
  gulong handler_;
  std::vector<std::string> texts_;
};

// One row of a drop-down's list as the user sees it when the list is open.
struct ListRow {
  std::string title;
  bool sensitive = false;
  friend bool operator==(const ListRow&, const ListRow&) = default;
};
std::ostream& operator<<(std::ostream& out, const ListRow& row);

// Opens the drop-down's list, reads its rows and closes it again.
[[nodiscard]] std::vector<ListRow> listRows(GtkWidget* dropDown);

// Opens the drop-down's list and clicks its row at `position` (XTest), as a person picks an
// item; returns once the list has handled the click.
void clickListRow(GtkWidget* dropDown, guint position);

// The titles of a drop-down's items, in order.
[[nodiscard]] std::vector<std::string> itemTitles(GtkWidget* dropDown);
// Picks the item titled `title` as the list does when the user clicks it (the drop-down's
// selection set); false when there is no such item.
bool pick(GtkWidget* dropDown, std::string_view title);

// The text colour a label is drawn in, as 8-bit red, green, blue; none when it has no colour of
// its own.
[[nodiscard]] std::optional<std::array<int, 3>> labelColour(GtkWidget* label);
inline constexpr std::array<int, 3> kBlack{0, 0, 0};
inline constexpr std::array<int, 3> kGray{128, 128, 128};

// The first descendant of `widget` (itself included) of `type`, depth first, or null.
[[nodiscard]] GtkWidget* findDescendant(GtkWidget* widget, GType type);

}  // namespace vezel4::gui::testing
