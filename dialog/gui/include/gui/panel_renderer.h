#pragma once
// A panel's view drawn as GTK 4 widgets: every toolkit view of the tree becomes a widget at its
// nib frame, every widget shows its view's state, and every user action on a widget is carried
// out by the toolkit control's own user-input call, so the panel sees exactly what a click or a
// key press on the platform gives it. The panels and the toolkit know nothing of GTK.
//
// Widgets, by the view's class (the most derived one that is listed):
//   NSView            GtkFixed holding its subviews
//   NSBox             GtkFrame titled with the box's title, holding a GtkFixed
//   NSPopUpButton     GtkDropDown of the item titles; a disabled item is drawn insensitive and
//                     can be neither hovered nor picked; no selection shows no item
//   NSButton          check box: GtkCheckButton (the mixed state drawn inconsistent);
//                     push button: GtkButton
//   NSMatrix          a GtkGrid of grouped GtkCheckButtons (radio buttons), one per cell in
//                     row order, each enabled as its cell is
//   NSSecureTextField GtkPasswordEntry when editable
//   NSTextField       GtkEntry when editable; otherwise (static text) a GtkLabel drawn in the
//                     field's text colour
//   other controls    nothing is drawn for them (an empty GtkFixed at the frame)
// Whether a text field gets an entry or a label is decided once, when the renderer is made.
//
// Frames follow the nib's convention: origin at the bottom left corner of the superview, y
// upwards, in points (drawn as pixels). A widget taller than its frame is centred on it.
//
// Synchronising. synchronize() sets every widget from its view: hidden, enabled (controls),
// titles and items, the selected item, cell or state, the text, its colour, and for the field
// being edited the caret and selection of the field editor. After every user event the event
// handler runs (by default synchronize()): a window that shows several panels installs one that
// synchronises all of them, since an action on one page can change what another shows.
//
// User input goes to the toolkit, never straight into a widget's state:
//   a click on a check box or push button       NSButton::performClick
//   an item picked from a drop-down             NSPopUpButton::userSelectItemAtIndex
//   a radio button clicked                      NSMatrix::userSelectCellAtRow
//   a keystroke, paste, cut or deletion         the field editor, at the entry's selection
//   Return                                      NSText::insertNewline (ends editing, sends the
//                                               field's action)
//   focus leaving the entry                     NSText::endEditing
// A refused action leaves the widget as the control is. Text edits are stopped before GTK applies
// them (the entry's "insert-text" and "delete-text" never reach their default handlers): the
// field editor makes the change (the field's textShouldBeginEditing, textDidChange and
// textShouldEndEditing run as on the platform), and the entry is then given the field's
// resulting text and the editor's caret. So a change the field refuses never appears in the
// entry, and characters the field removes are never shown. Typing or pasting over a selection is
// one change (the selection replaced), as it is in the field editor.
//
// Secure fields. The password entry never holds the field's text: it holds one placeholder
// character per character of the field's text, which it draws as dots. The field's text stays in
// the toolkit; nothing here logs, copies or shows it.
//
// Ownership. The renderer borrows the view tree (the panel owns it), which must outlive the
// renderer. It owns a reference to its top widget, which may be put into a container; the
// widgets stay drawn but inert (no longer connected to the toolkit) after the renderer goes.
// Everything runs on the GTK main thread.

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "toolkit/view.h"

namespace vezel4::gui {

class PanelRenderer {
 public:
  // Builds the widgets of `view` and its subviews and synchronises them.
  explicit PanelRenderer(toolkit::NSView& view);
  ~PanelRenderer();
  PanelRenderer(const PanelRenderer&) = delete;
  PanelRenderer& operator=(const PanelRenderer&) = delete;

  // The top widget: a GtkFixed of the view's frame size.
  [[nodiscard]] GtkWidget* widget() const noexcept;
  // The widget drawn for `view` (a view of the tree as it was when the renderer was made), or
  // null.
  [[nodiscard]] GtkWidget* widgetFor(const toolkit::NSView& view) const noexcept;

  // Sets every widget from its view's state (see the header comment).
  void synchronize();

  // Runs after each user event that reached the toolkit. An empty handler restores the default,
  // synchronize().
  void setEventHandler(std::function<void()> handler);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vezel4::gui
