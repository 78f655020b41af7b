/*
 * Keeps an edited field within its setting's limits while the user types. On each change the text
 * is stripped of U+0000, normalised and measured, then either refused as a whole or filtered and
 * written back with the caret adjusted. The last accepted text is held in oldValue, the point of
 * return for refusals and for the end of editing, and is copied into the panel-table row. Fields
 * must first be tied to their rows by the setup function at the end, which supplies both the row
 * and the limit.
 */
#include "security/text_field.h"

#include <algorithm>
#include <string>

#include "security/edit_text.h"

namespace vezel4::security {
namespace {

cf::StringRef copyOf(const cf::String* value) {
  return value != nullptr ? cf::String::createWithCharacters(value->characters())
                          : cf::String::create();
}

// `text` without its U+0000 units. No field holds one: the width count stops at the first, so
// text after it would pass unfiltered and uncounted.
cf::StringRef withoutNul(const cf::StringRef& text) {
  // The usual text has no such unit and is returned as the same object, so only affected text
  // costs a copy.
  const std::u16string_view units = text->characters();
  if (units.find(u'\0') == std::u16string_view::npos) return text;
  std::u16string kept;
  kept.reserve(units.size());
  for (const char16_t unit : units) {
    if (unit != u'\0') kept.push_back(unit);
  }
  return cf::String::createWithCharacters(kept);
}

std::string_view settingKeyOf(const panelkit::PanelTableRow* row) noexcept {
  return row != nullptr && row->settingKey != nullptr ? std::string_view{row->settingKey}
                                                      : std::string_view{};
}

}  // namespace

// With the selection at 5, two units removed and a new length of 4, the caret lands at 3. A
// negative removed count, from text that grew, moves it right. The inner max keeps the upper bound
// from falling below 0, since std::clamp needs ordered bounds.
long caretAfterChange(long selectionStart, long removed, long textLength) noexcept {
  return std::clamp(selectionStart - removed, 0L, std::max(textLength, 0L));
}

// --- ConstrainedTextField ------------------------------------------------------------------------

template <class Base>
void ConstrainedTextField<Base>::setOldValue(const cf::String* value) {
  oldValue = copyOf(value);
}

// Takes the starting text as the first accepted value, so even the first change of a session can
// be refused. It also remembers the editor, which replaceText needs to place the caret.
template <class Base>
bool ConstrainedTextField<Base>::textShouldBeginEditing(toolkit::NSText& textObject) {
  oldValue = copyOf(this->stringValue().get());
  textObj = &textObject;
  return Base::textShouldBeginEditing(textObject);
}

template <class Base>
void ConstrainedTextField<Base>::replaceText(const cf::StringRef& text, long removed) {
  // Only the editor of this field's session places the caret.
  toolkit::NSText* editor = textObj != nullptr && textObj->field() == this ? textObj : nullptr;
  // Read before the text is replaced, because the new caret is worked out from where the user's
  // edit left it.
  const toolkit::NSRange selection =
      editor != nullptr ? editor->selectedRange() : toolkit::NSRange{};
  this->setStringValue(text);
  if (editor != nullptr) {
    editor->setSelectedRange({caretAfterChange(selection.location, removed, text->length()), 0});
  }
}

template <class Base>
void ConstrainedTextField<Base>::textDidChange(const toolkit::NSNotification&) {
  const cf::StringRef raw = this->stringValue();
  const cf::StringRef text = withoutNul(raw);
  cf::StringRef normalized = stringConvertNormalize(text.get());
  if (normalized == nullptr) normalized = text;
  // The width is taken before filtering, so characters the filter would drop still count. Pasting
  // eight letters and two quotation marks into an empty field of limit 8 measures 10 and is
  // refused entirely.
  const long width = CFStringGetEastAsianWidth(normalized.get());

  // The editor's selection is measured in the raw text, so the caret moves back by everything
  // the change dropped, composed away or refused: the raw length less the new text's.
  if (width > maxLen) {  // the whole change is refused
    // With a limit of 8 and "ABCDEFGH" in the field, typing X at the end gives a raw length of 9
    // and removes 1, so the caret goes from 9 back to 8. The early return leaves oldValue and the
    // row as they were.
    const cf::StringRef previous = copyOf(oldValue.get());
    replaceText(previous, raw->length() - previous->length());
    return;
  }
  if (width >= 1) {
    cf::StringRef filtered = CheckUniCharString(normalized->characters(), settingKeyOf(ctrlTable));
    if (filtered == nullptr) filtered = cf::String::create();
    replaceText(filtered, raw->length() - filtered->length());
  } else if (text->length() != raw->length()) {  // nothing but U+0000 was typed
    replaceText(text, raw->length() - text->length());
  }
  // Runs after any replacement, so it records what the field now shows, cleared text included. The
  // row gets its own copy, which makes it current after each accepted change, before editing ends.
  oldValue = copyOf(this->stringValue().get());
  if (ctrlTable != nullptr) ctrlTable->value = copyOf(oldValue.get());
}

// Because textDidChange refreshes oldValue on each accepted change, this puts back the latest
// accepted text, not the text from the start of the session.
template <class Base>
void ConstrainedTextField<Base>::restoreOldValue() {
  this->setStringValue(copyOf(oldValue.get()));
  if (ctrlTable != nullptr) ctrlTable->value = copyOf(oldValue.get());
}

// The template's members are defined only in this source file, so the two bases are instantiated
// here for the linker. Another base class would need its own line.
template class ConstrainedTextField<toolkit::NSTextField>;
template class ConstrainedTextField<toolkit::NSSecureTextField>;

// --- The two classes -----------------------------------------------------------------------------

OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() = default;
OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    ~OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() = default;

bool OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::textShouldEndEditing(
    toolkit::NSText& textObject) {
  // Must precede the base class call, so that the base ends editing with the accepted text in the
  // field.
  restoreOldValue();
  return NSTextField::textShouldEndEditing(textObject);
}

OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() = default;
OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    ~OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() = default;

// --- Setting up from the panel table -------------------------------------------------------------

void OVTextFieldSetup(panelkit::PanelTable* table) {
  if (table == nullptr) return;
  for (panelkit::PanelTableRow& row : table->rows()) {
    if (row.kind != panelkit::kPanelKindEditText || row.settingKey == nullptr) continue;
    // The cast also yields null for a row without a control or with a control of another class,
    // and such rows are left alone.
    auto* field = dynamic_cast<EditTextField*>(row.control);
    if (field == nullptr) continue;
    // The field keeps writing through this pointer as the user types, so the table's rows must not
    // move or be destroyed while it can be edited.
    field->setTable(&row);
    // Limits in the edit-text table run from 8 to 64. A new one must stay within 32767 to survive
    // the cast.
    field->setMaxLength(static_cast<std::int16_t>(GetEditTextMaxLength(row.settingKey)));
  }
}

void OVTextFieldClassCheck(panelkit::PanelTable* table) {
  if (table == nullptr) return;
  for (const panelkit::PanelTableRow& row : table->rows()) {
    if (row.control == nullptr || row.settingKey == nullptr) continue;
    // A plain text field shows its characters as they are typed, so a password row tied to one is
    // hidden instead of being left readable on the page.
    if (IsEditTextPassword(row.settingKey) &&
        !row.control->isKindOfClass<toolkit::NSSecureTextField>()) {
      row.control->setHidden(true);
    }
  }
}

}  // namespace vezel4::security
