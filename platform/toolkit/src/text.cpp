/*
 * Edits text fields through a single shared NSText that is attached to at most one NSTextField at
 * a time. The field owns the text; the editor holds only a pointer to it, a selection in UTF-16
 * units and whether editing has begun. A change first asks the field's begin hook, once per
 * session, then writes the new text straight into the field and notifies it. Ending a session asks
 * the field only if a change had begun, while aborting detaches without asking.
 */
#include "toolkit/text.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vezel4::toolkit {

// NSText

NSText& NSText::fieldEditor() {
  static const std::shared_ptr<NSText> editor = std::make_shared<NSText>();
  return *editor;
}

NSText::NSText() = default;
NSText::~NSText() = default;

cf::StringRef NSText::string() const {
  return field_ != nullptr ? field_->text_ : cf::String::create();
}

// Forces the selection into the current text, location first because the room left for the length
// depends on it. With five units, {3, 4} becomes {3, 2} and {9, 2} becomes {5, 0}.
void NSText::clampSelection() noexcept {
  const long length = field_ != nullptr ? field_->text_->length() : 0;
  selection_.location = std::clamp(selection_.location, 0L, length);
  selection_.length = std::clamp(selection_.length, 0L, length - selection_.location);
}

void NSText::setSelectedRange(NSRange range) noexcept {
  selection_ = range;
  clampSelection();
}

void NSText::attach(NSTextField& field) {
  field_ = &field;
  began_ = false;
  selection_ = {field.text_->length(), 0};
}

void NSText::detach() noexcept {
  field_ = nullptr;
  began_ = false;
  selection_ = {};
}

// Must succeed before replace is called: it makes sure that a field is attached and the selection
// fits its text. began_ is set only once the field agrees, so a refused change asks again next
// time.
bool NSText::beginChange() {
  if (field_ == nullptr) return false;
  if (!began_) {
    if (!field_->textShouldBeginEditing(*this)) return false;
    began_ = true;
    if (field_ == nullptr) return false;  // the hook ended the session
  }
  // The hook may have set another text or selection: the change applies to what it left.
  clampSelection();
  return true;
}

// Needs an attached field and a range inside its text. The text and caret are updated before the
// notification, so the hook sees the finished change; nothing here uses field_ after the hook,
// which may end the session.
void NSText::replace(NSRange range, std::u16string_view replacement) {
  std::u16string text{field_->text_->characters()};
  text.replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length),
               replacement);
  field_->text_ = cf::String::createWithCharacters(text);
  selection_ = {range.location + static_cast<long>(replacement.size()), 0};
  const NSNotification notification{NSTextDidChangeNotification, this};
  field_->textDidChange(notification);
}

bool NSText::insertText(const cf::String& text) {
  if (!beginChange()) return false;
  replace(selection_, text.characters());
  return true;
}

bool NSText::deleteBackward() {
  if (field_ == nullptr) return false;
  // Checked before beginChange so that a delete with nothing before the caret does not start
  // editing.
  clampSelection();
  if (selection_.length == 0 && selection_.location == 0) return false;
  if (!beginChange()) return false;
  NSRange range = selection_;
  if (range.length == 0) {
    if (range.location == 0) return false;  // the hook left nothing before the caret
    const std::u16string_view units = field_->text_->characters();
    long start = range.location - 1;
    // A surrogate pair is one character.
    if (start > 0 && (units[static_cast<std::size_t>(start)] & 0xFC00U) == 0xDC00U &&
        (units[static_cast<std::size_t>(start - 1)] & 0xFC00U) == 0xD800U) {
      --start;
    }
    // With "a" followed by U+1F600 the text has three units. From caret 3, start is 2, a low
    // surrogate after a high one, so it moves to 1 and the range is {1, 2}.
    range = {start, range.location - start};
  }
  replace(range, {});
  return true;
}

bool NSText::endEditing() {
  if (field_ == nullptr) return true;
  if (began_ && !field_->textShouldEndEditing(*this)) return false;
  detach();
  return true;
}

bool NSText::insertNewline() {
  // Saved first because endEditing clears field_. If the field refuses to end, no action is sent.
  NSTextField* field = field_;
  if (field == nullptr || !endEditing()) return false;
  field->sendAction();
  return true;
}

// NSTextField

NSTextField::NSTextField() : text_(cf::String::create()) {}

NSTextField::~NSTextField() {
  NSText& editor = NSText::fieldEditor();
  // Without this the shared editor would keep a pointer to a destroyed field.
  if (editor.field_ == this) editor.detach();
}

cf::StringRef NSTextField::stringValue() const { return text_; }

void NSTextField::setStringValue(cf::StringRef value) {
  // text_ is used without null checks elsewhere, so a null value is replaced here. An open session
  // goes on with its selection cut to the new text, and textDidChange is not called.
  text_ = cf::orEmpty(std::move(value));
  NSText& editor = NSText::fieldEditor();
  if (editor.field_ == this) editor.clampSelection();
}

cf::StringRef NSTextField::displayString() const { return text_; }

int NSTextField::intValue() const { return text_->intValue(); }
void NSTextField::setIntValue(int value) { setStringValue(cf::str(std::to_string(value))); }

void NSTextField::setEnabled(bool enabled) {
  if (!enabled) abortEditing();
  NSControl::setEnabled(enabled);
}

void NSTextField::setHidden(bool hidden) {
  if (hidden) abortEditing();
  NSControl::setHidden(hidden);
}

// Asking again for the field already being edited keeps its session and selection. Otherwise the
// previous field must agree to end first; if it refuses, it keeps the editor and the result is
// null.
NSText* NSTextField::beginEditing() {
  if (!acceptsInput() || !editable_) return nullptr;
  NSText& editor = NSText::fieldEditor();
  if (editor.field_ == this) return &editor;
  if (!editor.endEditing()) return nullptr;
  editor.attach(*this);
  return &editor;
}

NSText* NSTextField::currentEditor() const noexcept {
  NSText& editor = NSText::fieldEditor();
  return editor.field_ == this ? &editor : nullptr;
}

// Text typed so far stays, since each change was already written to the field.
bool NSTextField::abortEditing() {
  NSText& editor = NSText::fieldEditor();
  if (editor.field_ != this) return false;
  editor.detach();
  return true;
}

bool NSTextField::textShouldBeginEditing(NSText&) { return editable_ && isEnabled(); }
void NSTextField::textDidChange(const NSNotification&) {}
bool NSTextField::textShouldEndEditing(NSText&) { return true; }

NSSecureTextField::NSSecureTextField() = default;
NSSecureTextField::~NSSecureTextField() = default;

cf::StringRef NSSecureTextField::displayString() const {
  return cf::String::createWithCharacters(
      std::u16string(static_cast<std::size_t>(stringValue()->length()), u'\u2022'));
}

}  // namespace vezel4::toolkit
