#pragma once
// The Security page's text fields, OVTextField_… (plain) and OVSecureTextField_… (passwords),
// and the two passes that tie them to the panel table.
//
// A field knows its panel-table row (ctrlTable) and its maximum width in width units (maxLen,
// CFStringGetEastAsianWidth). Through the field editor's hooks it keeps its text to what the
// device field behind it takes (edit_text.h):
//
// - textShouldBeginEditing: remembers the current text as oldValue (the last accepted text) and
//   the editor as textObj, then answers what the base class answers.
// - textDidChange (the base class is not called, so no change notification goes out): drops
//   every U+0000 from the text (no field holds one: the width count stops at it, so what follows
//   would pass unchecked), takes the rest in NFC (as it is when normalisation fails) and
//   measures it. The caret is then moved back from the editor's selection start, which is
//   measured in the raw text, by the raw length less the new text's length: by everything the
//   change dropped, composed away or had refused.
//   Wider than maxLen: the whole change is refused. oldValue becomes the text again, so a paste
//   with nothing selected leaves the caret where the paste began. oldValue and the row's value
//   keep the previous text.
//   Width 1 or more: the characters the row's type refuses are dropped and the filtered text
//   becomes the text (also when nothing was dropped, so the field holds NFC text).
//   Width 0 (empty text): the text stays as it is (empty).
//   Unless refused, oldValue and then the row's value become copies of the field's text.
// - textShouldEndEditing: the plain field puts oldValue back as its text and into its row (text
//   that never passed textDidChange, such as text an input method is still composing, is
//   dropped); the secure field only answers what the base class answers.
//
// Lengths and the caret are in UTF-16 units. A computed caret position is kept within the text
// (caretAfterChange).
//
// A field without a row filters as kEditTextTypeWide and stores nothing; maxLen starts at 0, so a
// field that was never set up (OVTextFieldSetup) refuses every text.

#include <cstdint>
#include <string_view>

#include "cf/string.h"
#include "panelkit/control_table.h"
#include "toolkit/text.h"

namespace vezel4::security {

// What the panel sets on either kind of field; find it with dynamic_cast<EditTextField*> on a
// row's control.
class EditTextField {
 public:
  EditTextField() = default;
  EditTextField(const EditTextField&) = delete;
  EditTextField& operator=(const EditTextField&) = delete;
  virtual ~EditTextField() = default;

  // The field's row (borrowed: the panel table keeps its rows in place and outlives the field's
  // editing); null for none.
  virtual void setTable(panelkit::PanelTableRow* row) noexcept = 0;
  [[nodiscard]] virtual panelkit::PanelTableRow* table() const noexcept = 0;
  // The maximum width; a negative one refuses every text.
  virtual void setMaxLength(std::int16_t maxLength) noexcept = 0;
  [[nodiscard]] virtual std::int16_t maxLength() const noexcept = 0;
  // Stores a copy of `value` (null counts as the empty string) as the last accepted text.
  virtual void setOldValue(const cf::String* value) = 0;
};

// The shared behaviour of the two field classes, on the toolkit class `Base` (NSTextField or
// NSSecureTextField).
template <class Base>
class ConstrainedTextField : public Base, public EditTextField {
 public:
  void setTable(panelkit::PanelTableRow* row) noexcept override { ctrlTable = row; }
  [[nodiscard]] panelkit::PanelTableRow* table() const noexcept override { return ctrlTable; }
  void setMaxLength(std::int16_t maxLength) noexcept override { maxLen = maxLength; }
  [[nodiscard]] std::int16_t maxLength() const noexcept override { return maxLen; }
  void setOldValue(const cf::String* value) override;

  bool textShouldBeginEditing(toolkit::NSText& textObject) override;
  void textDidChange(const toolkit::NSNotification& notification) override;

 protected:
  ConstrainedTextField() = default;
  // Puts oldValue back as the text and into the row.
  void restoreOldValue();

  panelkit::PanelTableRow* ctrlTable = nullptr;  // borrowed
  std::int16_t maxLen = 0;
  cf::StringRef oldValue;              // the last accepted text; null counts as empty
  toolkit::NSText* textObj = nullptr;  // the editor of the current session, borrowed

 private:
  // Sets `text` as the field's text and an empty selection `removed` units before the editor's
  // selection start.
  void replaceText(const cf::StringRef& text, long removed);
};

extern template class ConstrainedTextField<toolkit::NSTextField>;
extern template class ConstrainedTextField<toolkit::NSSecureTextField>;

class OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public ConstrainedTextField<toolkit::NSTextField> {
 public:
  static constexpr std::string_view kClassName = "OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
  OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650();
  ~OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() override;

  bool textShouldEndEditing(toolkit::NSText& textObject) override;
};

class OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public ConstrainedTextField<toolkit::NSSecureTextField> {
 public:
  static constexpr std::string_view kClassName =
      "OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
  OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650();
  ~OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() override;
};

// `selectionStart` moved back by `removed` units, kept within 0 … textLength.
[[nodiscard]] long caretAfterChange(long selectionStart, long removed, long textLength) noexcept;

// For every edit-text row of `table` that has a settingKey and whose control is one of the two
// field classes: setTable with the row and setMaxLength with GetEditTextMaxLength of the key.
// Nothing for a null table.
void OVTextFieldSetup(panelkit::PanelTable* table);

// Hides the control of every row whose settingKey is a password key (IsEditTextPassword) but
// whose control is not a secure text field: the save path picks the cipher by the field's class,
// so such a field would store its password without it. Nothing for a null table.
void OVTextFieldClassCheck(panelkit::PanelTable* table);

}  // namespace vezel4::security
