// The Security page's text fields as the user meets them: made by the nib loader, tied to a real
// panel table by OVTextFieldSetup and OVTextFieldClassCheck, and typed into through the toolkit's
// field editor (begin, a selection, insert or delete, end).
#include "security/text_field.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cf/cf.h"
#include "host/bundle_entry.h"
#include "security/edit_text.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace vezel4::security {
namespace {

using namespace std::string_literals;
using cf::str;
using panelkit::PanelTable;
using panelkit::PanelTableRow;
using testing::CaseName;
using testing::kBoxFileName;
using testing::kBoxNumber;
using testing::kSectionKey;
using testing::kSectionName;
using testing::kSecureKey;
using testing::kSecureName;
using testing::kUserKey;
using testing::kUserName;
using toolkit::NSRange;
using toolkit::NSTextField;

using OVTextField = OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650;
using OVSecureTextField = OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650;

// The eight fields: outlet, setting key, label key, in panel-table order.
struct FieldSpec {
  const char* outlet;
  const char* key;
  const char* label;
};
constexpr FieldSpec kFields[] = {
    {"secureIDEditText", kSecureName, "SecureID"},
    {"securePasswordEditText", kSecureKey, "SecurePass"},
    {"boxFileNameEditText", kBoxFileName, "BoxFileName"},
    {"boxNumberEditText", kBoxNumber, "BoxNumber"},
    {"userNameEditText", kUserName, "UserName"},
    {"userPasswordEditText", kUserKey, "UserPass"},
    {"sectionNameEditText", kSectionName, "SectionName"},
    {"sectionPasswordEditText", kSectionKey, "SectionPass"},
};
constexpr std::size_t kFieldCount = std::size(kFields);

// A nib with the eight fields in a view, of the classes the Security nib gives them unless
// `classes` names others (outlet → class).
std::string fieldsNib(const std::vector<std::pair<std::string, std::string>>& classes = {}) {
  std::string nib = "nib 1;\nNSView @pdeView {\n";
  for (const FieldSpec& spec : kFields) {
    std::string className{IsEditTextPassword(spec.key) ? OVSecureTextField::kClassName
                                                       : OVTextField::kClassName};
    for (const auto& [outlet, other] : classes) {
      if (outlet == spec.outlet) className = other;
    }
    nib += "  " + className + " @" + spec.outlet + " { }\n";
  }
  return nib + "}\n";
}

// The nib's owner: the view and the eight field outlets.
class FieldsOwner final : public toolkit::NSObject {
 public:
  bool setOutlet(std::string_view name, const toolkit::NSObjectRef& object) override {
    if (name == "pdeView") return toolkit::connectOutlet(name, object, toolkit::outlet(name, view));
    for (std::size_t i = 0; i < kFieldCount; ++i) {
      if (name == kFields[i].outlet) {
        return toolkit::connectOutlet(name, object, toolkit::outlet(name, fields[i]));
      }
    }
    return false;
  }
  std::shared_ptr<toolkit::NSView> view;
  NSTextField* fields[kFieldCount] = {};
};

std::shared_ptr<FieldsOwner> loadFields(const std::string& nib) {
  auto owner = std::make_shared<FieldsOwner>();
  const toolkit::ClassFactory classes = [](std::string_view className) {
    return host::createObjectOfClass<OVTextField, OVSecureTextField>(className);
  };
  EXPECT_TRUE(toolkit::loadNib(nib, *owner, classes, "SecurityFields"));
  return owner;
}

// The panel table of the eight fields, each row's value "" as the defaults leave it, with a
// static text row before them.
PanelTable fieldsTable(const FieldsOwner& owner, toolkit::NSTextField* label) {
  std::vector<PanelTableRow> rows;
  rows.push_back({label, panelkit::kPanelKindStaticText, nullptr, str("SecureID"), nullptr, true});
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    rows.push_back({owner.fields[i], panelkit::kPanelKindEditText, kFields[i].key,
                    str(kFields[i].label), str(""), false});
  }
  return PanelTable{std::move(rows)};
}

// The fields of the Security page, set up as the panel sets them up after loading its nib.
struct SecurityFields {
  explicit SecurityFields(const std::string& nib = fieldsNib())
      : owner(loadFields(nib)), table(fieldsTable(*owner, &label)) {
    OVTextFieldSetup(&table);
    OVTextFieldClassCheck(&table);
  }
  ~SecurityFields() { toolkit::NSText::fieldEditor().endEditing(); }

  PanelTableRow& row(std::string_view key) {
    for (PanelTableRow& r : table.rows()) {
      if (r.settingKey != nullptr && key == r.settingKey) return r;
    }
    ADD_FAILURE() << "no row " << key;
    return table.rows().front();
  }
  NSTextField& field(std::string_view key) { return dynamic_cast<NSTextField&>(*row(key).control); }

  // Shows `text` in the field as the panel's update does: the row's value, the text, oldValue.
  void show(std::string_view key, const std::u16string& text) {
    const cf::StringRef value = cf::String::createWithCharacters(text);
    row(key).value = value;
    field(key).setStringValue(value);
    dynamic_cast<EditTextField&>(field(key)).setOldValue(value.get());
  }

  NSTextField label;
  std::shared_ptr<FieldsOwner> owner;
  PanelTable table;
};

std::u16string repeat(std::u16string_view unit, std::size_t count) {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

std::u16string characters(const cf::String* string) {
  return string != nullptr ? std::u16string{string->characters()} : u"<null>";
}

const std::u16string kIdeograph = u"\u6F22";  // 漢, 2 wide
// A caret at `location`, a selection of `length` units from `location`.
NSRange at(long location) { return {location, 0}; }
NSRange selecting(long location, long length) { return {location, length}; }

std::u16string ideographs(std::size_t count) { return repeat(kIdeograph, count); }
std::u16string letters(std::size_t count) { return repeat(u"a", count); }
std::u16string eAcutes(std::size_t count) { return repeat(u"\u00E9", count); }
const std::u16string kLoneLowAndA = std::u16string{static_cast<char16_t>(0xDC0B)} + u"a";
const std::u16string kExtensionB = u"\U0002000B";  // a surrogate pair, 2 wide
const std::u16string kGreek =
    u"\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA"
    u"\u03BB\u03BC\u03BD\u03BE\u03BF";  // 15 letters, 2 wide each
const std::u16string kCyrillic =
    u"\u0401\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417"
    u"\u0418\u0419\u041A\u041B\u041C\u0451";  // 15 letters

// --- One change through the field editor -------------------------------------------------------

struct ChangeCase {
  std::string name;
  const char* key;
  std::u16string initial;
  NSRange selection;
  std::optional<std::u16string> typed;  // typed or pasted; nullopt: backspace
  std::u16string text;                  // the field's text afterwards, and its row's value
  long caret;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class FieldChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FieldChange, KeepsTheTextWithinTheFieldsLimits) {
  const ChangeCase& c = GetParam();
  SecurityFields fields;
  fields.show(c.key, c.initial);
  NSTextField& field = fields.field(c.key);
  toolkit::NSText* editor = field.beginEditing();
  ASSERT_NE(editor, nullptr);
  editor->setSelectedRange(c.selection);

  const bool edited = c.typed ? editor->insertText(*cf::String::createWithCharacters(*c.typed))
                              : editor->deleteBackward();
  ASSERT_TRUE(edited);
  EXPECT_EQ(characters(field.stringValue().get()), c.text);
  EXPECT_EQ(editor->selectedRange(), (NSRange{c.caret, 0}));
  EXPECT_EQ(characters(fields.row(c.key).value.get()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FieldChange,
    ::testing::Values(
        // Width: a change that makes the text too wide is refused whole.
        ChangeCase{"ninthIntoSectionName", kSectionName, u"ABCDEFGH", at(8), u"I", u"ABCDEFGH", 8},
        ChangeCase{"userName64Letters", kUserName, u"", at(0), letters(64), letters(64), 64},
        ChangeCase{"userName65Letters", kUserName, u"", at(0), letters(65), u"", 0},
        ChangeCase{"userName32Ideographs", kUserName, u"", at(0), ideographs(32), ideographs(32),
                   32},
        ChangeCase{"userName33Ideographs", kUserName, u"", at(0), ideographs(33), u"", 0},
        ChangeCase{"userName30IdeographsAnd4Letters", kUserName, ideographs(30), at(30), u"abcd",
                   ideographs(30) + u"abcd", 34},
        ChangeCase{"userName30IdeographsAnd5Letters", kUserName, ideographs(30), at(30), u"abcde",
                   ideographs(30), 30},
        ChangeCase{"boxFileName15Greek", kBoxFileName, u"", at(0), kGreek, kGreek, 15},
        ChangeCase{"boxFileName16Greek", kBoxFileName, u"", at(0), kGreek + u"\u03C9", u"", 0},
        ChangeCase{"boxFileName15Cyrillic", kBoxFileName, u"", at(0), kCyrillic, kCyrillic, 15},
        ChangeCase{"boxFileName16Cyrillic", kBoxFileName, kCyrillic, at(15), u"\u044F", kCyrillic,
                   15},
        ChangeCase{"boxFileName30EAcute", kBoxFileName, u"", at(0), eAcutes(30), eAcutes(30), 30},
        ChangeCase{"extensionBFitsAs2", kUserName, ideographs(31), at(31), kExtensionB,
                   ideographs(31) + kExtensionB, 33},
        ChangeCase{"extensionBOneTooWide", kUserName, ideographs(31) + u"a", at(32), kExtensionB,
                   ideographs(31) + u"a", 32},
        // A refused paste puts the caret back where it began; with a selection the caret moves
        // back by the growth of the text from the selection's new end.
        ChangeCase{"overLongPasteIntoTheMiddle", kSectionName, u"ABCDEF", at(3), u"xyz", u"ABCDEF",
                   3},
        ChangeCase{"overLongPasteOverASelection", kSectionName, u"ABCDEFGH", selecting(2, 2),
                   u"xyz", u"ABCDEFGH", 4},
        // Filtering: what the type refuses is dropped and the caret moves back by as much.
        ChangeCase{"boxNumberPaste", kBoxNumber, u"", at(0), u"12a4", u"124", 3},
        ChangeCase{"quoteAndPlusInTheWideType", kUserName, u"ab", at(1), u"\"x+", u"axb", 2},
        ChangeCase{"quoteAndPlusInTheAsciiType", kSecureName, u"", at(0), u"a\"b+c", u"abc", 3},
        ChangeCase{"quoteAndPlusInTheNumericType", kBoxNumber, u"9", at(0), u"1\"2+", u"129", 2},
        ChangeCase{"quoteAndPlusInASecureField", kUserKey, u"pw", at(2), u"+\"", u"pw", 2},
        ChangeCase{"filteredPasteOverASelection", kSectionName, u"ABCDEFGH", selecting(2, 2), u"x+",
                   u"ABxEFGH", 3},
        ChangeCase{"greekDroppedInAnAsciiField", kSectionKey, u"ab", at(2), u"\u03B1c", u"abc", 3},
        // NFC: a decomposed é is stored composed, or dropped whole where only ASCII is taken.
        // The caret is kept within the text the rule measures it against.
        ChangeCase{"decomposedIntoUserName", kUserName, u"", at(0), u"e\u0301", u"\u00E9", 1},
        ChangeCase{"decomposedIntoSecureName", kSecureName, u"ab", at(2), u"e\u0301", u"ab", 2},
        // The caret moves back by what NFC composed away too: it stands after the é.
        ChangeCase{"decomposedBetweenLetters", kUserName, u"xy", at(1), u"e\u0301", u"x\u00E9y", 2},
        // A refused paste that NFC would have shortened still puts the caret where it began.
        ChangeCase{"overWidePasteWithADecomposedCharacter", kSectionName, u"ABCDEF", at(3),
                   u"xe\u0301z", u"ABCDEF", 3},
        // U+0000 is dropped before the rules run, so it shields nothing after it from the
        // filters or the width limit.
        ChangeCase{"nulBeforeAQuoteAndAPlus", kUserKey, u"", at(0), u"\0\"pw+"s, u"pw", 2},
        ChangeCase{"nulInTheMiddle", kUserName, u"ab", at(1), u"\0+\""s, u"ab", 1},
        ChangeCase{"nulBeforeTooManyLetters", kSectionName, u"", at(0), u"\0ABCDEFGHI"s, u"", 0},
        ChangeCase{"nulAlone", kBoxNumber, u"12", at(1), u"\0"s, u"12", 1},
        ChangeCase{"nulIntoAnEmptyField", kSecureName, u"", at(0), u"\0"s, u"", 0},
        // U+0958 composes to two units: 33 of them are 66 wide, and the caret would go before 0.
        ChangeCase{"refusedNfcExpansion", kUserName, u"", at(0), repeat(u"\u0958", 33), u"", 0},
        // An unpaired surrogate counts 1 and is dropped by every type.
        ChangeCase{"loneSurrogateDropped", kUserName, u"ab", at(1), u"\xD840", u"ab", 1},
        ChangeCase{"loneSurrogateBeforeALetter", kBoxFileName, u"", at(0), kLoneLowAndA, u"a", 1},
        // Width 0: the emptied field is stored as the empty text.
        ChangeCase{"backspaceToEmpty", kSectionName, u"A", at(1), std::nullopt, u"", 0},
        ChangeCase{"backspaceInTheMiddle", kBoxNumber, u"123", at(2), std::nullopt, u"13", 1}),
    CaseName{});

// --- A session of changes ------------------------------------------------------------------------

TEST(FieldSession, TheRowFollowsEveryAcceptedChangeAndARefusalRestoresTheLastOne) {
  SecurityFields fields;
  NSTextField& field = fields.field(kSectionName);
  toolkit::NSText* editor = field.beginEditing();
  ASSERT_NE(editor, nullptr);
  struct Step {
    std::optional<std::u16string> typed;  // nullopt: backspace
    std::optional<NSRange> selection;     // set before the step
    std::u16string text;
    long caret;
  };
  const std::vector<Step> steps{
      {u"abc", std::nullopt, u"abc", 3},
      {u"\"", std::nullopt, u"abc", 3},
      {u"defgh", std::nullopt, u"abcdefgh", 8},
      {u"i", std::nullopt, u"abcdefgh", 8},  // refused: the text of the step before stays
      {std::nullopt, std::nullopt, u"abcdefg", 7},
      {u"XY", NSRange{0, 0}, u"abcdefg", 0},  // refused again, against the shorter text
      {std::nullopt, NSRange{0, 7}, u"", 0},
      {u"z", std::nullopt, u"z", 1},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.selection) editor->setSelectedRange(*step.selection);
    ASSERT_TRUE(step.typed ? editor->insertText(*cf::String::createWithCharacters(*step.typed))
                           : editor->deleteBackward())
        << "step " << i;
    EXPECT_EQ(characters(field.stringValue().get()), step.text) << "step " << i;
    EXPECT_EQ(editor->selectedRange(), (NSRange{step.caret, 0})) << "step " << i;
    EXPECT_EQ(characters(fields.row(kSectionName).value.get()), step.text) << "step " << i;
  }
}

// --- Ending the session --------------------------------------------------------------------------

struct EndCase {
  std::string name;
  const char* key;
  std::u16string textAfterEnd;
};

class FieldEnd : public ::testing::TestWithParam<EndCase> {};

// Text the field was given during the session without a change through the editor (as an input
// method shows what it is composing) never passed the field's checks.
TEST_P(FieldEnd, ThePlainFieldDropsTextThatWasNeverAccepted) {
  const EndCase& c = GetParam();
  SecurityFields fields;
  fields.show(c.key, u"ab");
  NSTextField& field = fields.field(c.key);
  toolkit::NSText* editor = field.beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*str("c")));
  field.setStringValue(str("abc-composing"));

  EXPECT_TRUE(editor->insertNewline());
  EXPECT_EQ(field.currentEditor(), nullptr);
  EXPECT_EQ(characters(field.stringValue().get()), c.textAfterEnd);
  EXPECT_EQ(characters(fields.row(c.key).value.get()), u"abc");
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldEnd,
                         ::testing::Values(EndCase{"plain", kUserName, u"abc"},
                                           EndCase{"secure", kUserKey, u"abc-composing"}),
                         CaseName{});

TEST(FieldEnd, ARefusedSessionEndsWithTheTextItBeganWith) {
  SecurityFields fields;
  fields.show(kSecureName, u"id");
  NSTextField& field = fields.field(kSecureName);
  toolkit::NSText* editor = field.beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*str(std::string(17, 'x'))));  // refused: 19 wide
  field.setStringValue(str("typed over"));
  EXPECT_TRUE(editor->endEditing());
  EXPECT_EQ(characters(field.stringValue().get()), u"id");
  EXPECT_EQ(characters(fields.row(kSecureName).value.get()), u"id");
}

// --- Setting up from the panel table -------------------------------------------------------------

TEST(OVTextFieldSetup, TiesEveryFieldToItsRowWithItsMaximumWidth) {
  SecurityFields fields;
  for (const FieldSpec& spec : kFields) {
    PanelTableRow& row = fields.row(spec.key);
    auto* field = dynamic_cast<EditTextField*>(row.control);
    ASSERT_NE(field, nullptr) << spec.outlet;
    EXPECT_EQ(field->table(), &row) << spec.outlet;
    EXPECT_EQ(field->maxLength(), GetEditTextMaxLength(spec.key)) << spec.outlet;
    EXPECT_FALSE(row.control->isHidden()) << spec.outlet;
  }
}

TEST(OVTextFieldSetup, LeavesRowsThatAreNoKeyedTextFieldsAlone) {
  OVTextField staticText, keyless, unknownKey, popUpKind;
  PanelTable table{{
      {&staticText, panelkit::kPanelKindStaticText, kUserName, str("UserName"), nullptr, true},
      {&keyless, panelkit::kPanelKindEditText, nullptr, nullptr, str(""), false},
      {&popUpKind, panelkit::kPanelKindPopUpButton, kUserName, nullptr, nullptr, false},
      {nullptr, panelkit::kPanelKindEditText, kSectionName, nullptr, str(""), false},
      {&unknownKey, panelkit::kPanelKindEditText, "WaitMode", nullptr, str(""), false},
  }};
  OVTextFieldSetup(&table);
  OVTextFieldSetup(nullptr);
  OVTextFieldClassCheck(nullptr);
  EXPECT_EQ(staticText.table(), nullptr);
  EXPECT_EQ(keyless.table(), nullptr);
  EXPECT_EQ(popUpKind.table(), nullptr);
  EXPECT_EQ(unknownKey.table(), &table.rows()[4]);
  EXPECT_EQ(unknownKey.maxLength(), 0);  // a key outside the table takes no text
}

struct ClassCheckCase {
  std::string name;
  const char* outlet;
  std::string className;
  bool hidden;
};

class PasswordFieldClassCheck : public ::testing::TestWithParam<ClassCheckCase> {};

TEST_P(PasswordFieldClassCheck, HidesAPasswordFieldThatIsNoSecureField) {
  const ClassCheckCase& c = GetParam();
  SecurityFields fields{fieldsNib({{c.outlet, c.className}})};
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    NSTextField* field = fields.owner->fields[i];
    ASSERT_NE(field, nullptr) << kFields[i].outlet;
    const bool expected = c.hidden && std::string_view{kFields[i].outlet} == c.outlet;
    EXPECT_EQ(field->isHidden(), expected) << kFields[i].outlet;
  }
  if (c.hidden) {
    // The hidden field takes no input, so it can store nothing.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
      if (std::string_view{kFields[i].outlet} == c.outlet) {
        EXPECT_EQ(fields.owner->fields[i]->beginEditing(), nullptr);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Nibs, PasswordFieldClassCheck,
    ::testing::Values(ClassCheckCase{"asInTheSecurityNib", "userNameEditText",
                                     std::string{OVTextField::kClassName}, false},
                      ClassCheckCase{"passwordAsPlainField", "sectionPasswordEditText",
                                     std::string{OVTextField::kClassName}, true},
                      ClassCheckCase{"passwordAsToolkitField", "securePasswordEditText",
                                     "NSTextField", true},
                      ClassCheckCase{"passwordAsToolkitSecureField", "userPasswordEditText",
                                     "NSSecureTextField", false},
                      ClassCheckCase{"plainFieldAsSecure", "boxFileNameEditText",
                                     std::string{OVSecureTextField::kClassName}, false}),
    CaseName{});

TEST(CaretAfterChange, StaysWithinTheText) {
  EXPECT_EQ(caretAfterChange(5, 2, 7), 3);
  EXPECT_EQ(caretAfterChange(0, 0, 0), 0);
  EXPECT_EQ(caretAfterChange(33, 66, 0), 0);   // moved back beyond the start
  EXPECT_EQ(caretAfterChange(2, 1, 0), 0);     // past the end of a shorter text
  EXPECT_EQ(caretAfterChange(9, -3, 10), 10);  // the text grew
}

}  // namespace
}  // namespace vezel4::security
