// An editable text field as an entry whose every edit the field editor makes.
//
// GTK applies an edit through the entry's text widget: "delete-text" for what goes, then
// "insert-text" for what comes. Both are stopped before their default handlers run, the field
// editor makes the change at the same place, and the entry is given the field's resulting text
// and caret. Typing or pasting over a selection reaches the entry as a deletion of the selection
// followed at once by an insertion; the field editor makes that one change (its insertText
// replaces the selection), so such a deletion is held back until the insertion arrives. When none
// comes (Delete, Backspace or Cut on a selection) the held deletion is made by a high-priority
// idle source, which runs before the next input event is handled and before the next frame is
// drawn, and also as soon as any other input reaches the entry.
//
// What the entry holds is the field's displayString, never its stringValue: a plain field's text,
// a secure field's one bullet per UTF-16 unit. Both have one UTF-16 unit for each unit of the
// field's text, so positions in the entry are mapped to the field's text through the display
// string, and the secure field's text is never read for showing.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "bindings.h"
#include "text_offsets.h"

namespace vezel4::gui::detail {
namespace {

class EntryBinding final : public Binding {
 public:
  EntryBinding(RendererContext& context, toolkit::NSTextField& field, bool secure)
      : Binding(context, field, secure ? gtk_password_entry_new() : gtk_entry_new()),
        field_(field),
        text_(GTK_TEXT(gtk_editable_get_delegate(GTK_EDITABLE(widget())))) {
    // Undoing would replay GTK's own record of the text, which is the field's text as set here.
    gtk_editable_set_enable_undo(GTK_EDITABLE(text_), FALSE);
    gtk_editable_set_width_chars(GTK_EDITABLE(text_), 1);
    gtk_editable_set_max_width_chars(GTK_EDITABLE(text_), 1);
    connect(text_, "insert-text", &onInsertText);
    connect(text_, "delete-text", &onDeleteText);
    connect(widget(), "activate", &onActivate);
    GtkEventController* focus = gtk_event_controller_focus_new();
    connect(focus, "leave", &onFocusLeave);
    gtk_widget_add_controller(widget(), focus);
  }

  ~EntryBinding() override {
    if (flushSource_ != 0) g_source_remove(flushSource_);
  }

 private:
  // A deletion of the entry's selection held back (see the file comment): in characters as the
  // entry counts them, and in the field's UTF-16 units.
  struct HeldDeletion {
    int start;
    int end;
    toolkit::NSRange range;
  };

  static void onInsertText(GtkEditable* editable, const char* text, int length, int* position,
                           gpointer data) {
    g_signal_stop_emission_by_name(editable, "insert-text");
    const std::size_t bytes = length >= 0 ? static_cast<std::size_t>(length) : std::strlen(text);
    static_cast<EntryBinding*>(data)->insert(std::string_view{text, bytes}, *position);
  }

  static void onDeleteText(GtkEditable* editable, int start, int end, gpointer data) {
    g_signal_stop_emission_by_name(editable, "delete-text");
    static_cast<EntryBinding*>(data)->erase(start, end);
  }

  static void onActivate(GtkWidget*, gpointer data) {
    auto* self = static_cast<EntryBinding*>(data);
    self->makeHeldDeletion();
    if (toolkit::NSText* editor = self->editor()) editor->insertNewline();
    self->eventDone();
  }

  static void onFocusLeave(GtkEventControllerFocus*, gpointer data) {
    auto* self = static_cast<EntryBinding*>(data);
    self->makeHeldDeletion();
    if (toolkit::NSText* editor = self->field_.currentEditor()) {
      editor->endEditing();
      self->eventDone();
    }
  }

  static gboolean onHeldDeletionDue(gpointer data) {
    auto* self = static_cast<EntryBinding*>(data);
    self->flushSource_ = 0;
    self->makeHeldDeletion();
    return G_SOURCE_REMOVE;
  }

  // The field editor on this field, editing begun when it had not (a click into the field does
  // that on the platform); null when the field takes no input or another field would not end
  // its editing.
  toolkit::NSText* editor() {
    toolkit::NSText* editor = field_.currentEditor();
    return editor != nullptr ? editor : field_.beginEditing();
  }

  // The entry's selection in characters, when it is not empty.
  [[nodiscard]] std::optional<std::pair<int, int>> selection() const {
    int start = 0;
    int end = 0;
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(text_), &start, &end)) return std::nullopt;
    return std::pair{start, end};
  }

  // The UTF-16 range of the field's text under the entry's characters start … end, widened to
  // whole characters of the text (a bullet of a secure field stands for one unit, and a
  // surrogate pair is never split).
  [[nodiscard]] toolkit::NSRange unitRange(long start, long end) const {
    const cf::StringRef shown = field_.displayString();
    const long from = unitIndexOfCharacter(shown->characters(), start);
    const long to = unitIndexOfCharacter(shown->characters(), end);
    return wholeCharacters(field_.stringValue()->characters(), {from, to - from});
  }

  void insert(std::string_view utf8, int& position) {
    toolkit::NSRange range;
    const auto selected = selection();
    if (held_ && selected && selected->first == held_->start && selected->second == held_->end) {
      range = held_->range;  // typed or pasted over the selection: one replacement
      cancelHeldDeletion();
    } else {
      makeHeldDeletion();
      range = unitRange(position, position);
    }
    const cf::StringRef inserted = cf::String::createWithUTF8(utf8);
    toolkit::NSText* editor = inserted != nullptr ? this->editor() : nullptr;
    if (editor != nullptr) {
      editor->setSelectedRange(range);
      editor->insertText(*inserted);
    }
    showText();
    eventDone();
    // GTK puts the caret at the position it passed once the insertion returns.
    position = gtk_editable_get_position(GTK_EDITABLE(text_));
  }

  void erase(int start, int end) {
    const long count = characterCount(field_.displayString()->characters());
    if (end < 0 || end > count) end = static_cast<int>(count);
    if (start < 0) start = 0;
    if (start >= end) return;
    const auto selected = selection();
    if (selected && selected->first == start && selected->second == end) {
      makeHeldDeletion();
      held_ = HeldDeletion{start, end, unitRange(start, end)};
      flushSource_ = g_idle_add_full(G_PRIORITY_HIGH, &onHeldDeletionDue, this, nullptr);
      return;
    }
    makeHeldDeletion();
    deleteRange(unitRange(start, end));
  }

  void deleteRange(toolkit::NSRange range) {
    if (range.length > 0) {
      if (toolkit::NSText* editor = this->editor()) {
        editor->setSelectedRange(range);
        editor->deleteBackward();
      }
    }
    showText();
    eventDone();
  }

  void cancelHeldDeletion() {
    held_.reset();
    if (flushSource_ != 0) g_source_remove(flushSource_);
    flushSource_ = 0;
  }

  void makeHeldDeletion() {
    if (!held_) return;
    const toolkit::NSRange range = held_->range;
    cancelHeldDeletion();
    deleteRange(range);
  }

  // Gives the entry the field's display string and, while the field is edited, the editor's
  // selection.
  void showText() {
    const cf::StringRef display = field_.displayString();
    const std::u16string_view units = display->characters();
    const std::string shown = display->utf8();
    GtkEntryBuffer* buffer = gtk_text_get_buffer(text_);
    if (shown != gtk_entry_buffer_get_text(buffer)) {
      gtk_entry_buffer_set_text(buffer, shown.c_str(), -1);
    }
    if (const toolkit::NSText* editor = field_.currentEditor()) {
      const toolkit::NSRange range = editor->selectedRange();
      const long start = characterOffsetOfUnit(units, range.location);
      const long end = characterOffsetOfUnit(units, range.location + range.length);
      gtk_editable_select_region(GTK_EDITABLE(text_), static_cast<int>(start),
                                 static_cast<int>(end));
    }
  }

  void synchronizeContent() override {
    const bool editable = field_.isEditable();
    if (gtk_editable_get_editable(GTK_EDITABLE(text_)) != editable) {
      gtk_editable_set_editable(GTK_EDITABLE(text_), editable);
    }
    showText();
  }

  toolkit::NSTextField& field_;
  GtkText* text_;  // the entry's text widget (owned by the entry)
  std::optional<HeldDeletion> held_;
  guint flushSource_ = 0;
};

}  // namespace

std::unique_ptr<Binding> createEntryBinding(RendererContext& context, toolkit::NSTextField& field,
                                            bool secure) {
  return std::make_unique<EntryBinding>(context, field, secure);
}

}  // namespace vezel4::gui::detail
