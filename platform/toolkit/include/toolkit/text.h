#pragma once
// Text fields, secure text fields, static text, and the field editor that edits them.
//
// Editing works as on the platform. A field that takes input and is editable gets the process's
// one field editor (NSText) when editing starts (beginEditing: the user clicks or tabs into it);
// the editor holds the selection and edits the field's text in place. On each change the user
// makes through the editor (insertText, deleteBackward), the editor first asks the field
// textShouldBeginEditing (once per editing session, before the first change; a refusal drops the
// change), then changes the text and places the caret after the inserted text, then tells the
// field textDidChange. The change applies to the text and selection as textShouldBeginEditing
// left them (the selection clamped to the text), so the hook may set another text. Ending the session (endEditing, insertNewline, or starting to edit another
// field) asks textShouldEndEditing when the text was changed in the session; a refusal keeps the
// session. abortEditing ends it without asking. A subclass overrides the three hooks to filter or
// refuse what the user types, reading and setting the text and the editor's selection; it calls
// the base class for the base class's answer.

#include <memory>

#include "cf/string.h"
#include "toolkit/view.h"

namespace vezel4::toolkit {

class NSTextField;

// The field editor. Lengths and positions are in UTF-16 units of the field's text.
class VEZEL4_PLATFORM_API NSText final : public NSObject {
 public:
  // The process's field editor (owned by the toolkit).
  [[nodiscard]] static NSText& fieldEditor();

  NSText();
  ~NSText() override;

  // The field being edited, or null.
  [[nodiscard]] NSTextField* field() const noexcept { return field_; }
  // The text being edited: the field's text (the empty string when no field is edited).
  [[nodiscard]] cf::StringRef string() const;

  [[nodiscard]] NSRange selectedRange() const noexcept { return selection_; }
  // Sets the selection, clamped to the text (a negative location counts as 0).
  void setSelectedRange(NSRange range) noexcept;

  // The user types or pastes `text`: it replaces the selection (see the header comment). False
  // when no field is edited or textShouldBeginEditing refused.
  bool insertText(const cf::String& text);
  // The user presses backspace: deletes the selection, or the code point before the caret.
  // False when there is nothing to delete (before textShouldBeginEditing or in the text it
  // left), no field, or a refusal.
  bool deleteBackward();
  // The user presses Return: ends editing and then sends the field's action. False when ending
  // was refused or no field is edited.
  bool insertNewline();
  // Ends the session (asking textShouldEndEditing when the text changed); true when it ended or
  // no field was edited.
  bool endEditing();

 private:
  friend class NSTextField;
  void attach(NSTextField& field);
  void detach() noexcept;
  void clampSelection() noexcept;
  // Asks textShouldBeginEditing before the session's first change; false when there is no field
  // or it refused. Afterwards the selection lies within the text the hook left.
  bool beginChange();
  // Replaces `range` (within the text) by `replacement`, puts the caret after it and tells the
  // field textDidChange.
  void replace(NSRange range, std::u16string_view replacement);

  NSTextField* field_ = nullptr;
  NSRange selection_;
  bool began_ = false;
};

// An editable text field, or static text (not editable) with a text colour.
class VEZEL4_PLATFORM_API NSTextField : public NSControl {
 public:
  NSTextField();
  ~NSTextField() override;

  // The text (never null). While the field is edited, the text the user sees.
  [[nodiscard]] cf::StringRef stringValue() const override;
  // Null counts as the empty string. While the field is edited, the editor's selection is
  // clamped to the new text.
  void setStringValue(cf::StringRef value) override;
  // The text as the field shows it: what a host that draws or prints the field displays, never
  // stringValue (a secure field hides its text). The plain field shows its text.
  [[nodiscard]] virtual cf::StringRef displayString() const;
  // The text's leading integer (cf::String::intValue).
  [[nodiscard]] int intValue() const override;
  void setIntValue(int value) override;

  [[nodiscard]] bool isEditable() const noexcept { return editable_; }
  void setEditable(bool editable) noexcept { editable_ = editable; }
  [[nodiscard]] NSColor textColor() const noexcept { return textColor_; }
  void setTextColor(NSColor color) noexcept { textColor_ = color; }

  // Disabling or hiding a field that is being edited aborts its editing.
  void setEnabled(bool enabled) override;
  void setHidden(bool hidden) override;

  // Starts editing (the user clicks or tabs into the field) with the caret at the end of the
  // text and returns the field editor; null when the field takes no input, is not editable, or
  // the field edited before refused to end editing.
  NSText* beginEditing();
  // The field editor while this field is edited, else null.
  [[nodiscard]] NSText* currentEditor() const noexcept;
  bool abortEditing() override;

  // The editing hooks the field editor calls (see the header comment). The base field answers
  // textShouldBeginEditing with whether it is editable and enabled, textShouldEndEditing with
  // true, and does nothing on textDidChange.
  virtual bool textShouldBeginEditing(NSText& textObject);
  virtual void textDidChange(const NSNotification& notification);
  virtual bool textShouldEndEditing(NSText& textObject);

 private:
  friend class NSText;
  cf::StringRef text_;
  bool editable_ = true;
  NSColor textColor_ = NSColor::blackColor();
};

// A text field whose text is not shown. A class of its own, so code can test for it with
// isKindOfClass<NSSecureTextField>().
class VEZEL4_PLATFORM_API NSSecureTextField : public NSTextField {
 public:
  NSSecureTextField();
  ~NSSecureTextField() override;

  // One bullet (U+2022) per UTF-16 unit of the text: its length and nothing else.
  [[nodiscard]] cf::StringRef displayString() const override;
};

// The name of the notification the field editor passes to textDidChange.
inline constexpr const char* NSTextDidChangeNotification = "NSTextDidChangeNotification";

}  // namespace vezel4::toolkit
