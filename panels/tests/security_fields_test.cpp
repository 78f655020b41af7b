// The Security page's eight text fields as the bundle sets them up: typed into through the
// toolkit's field editor (click, a selection, typing or pasting, Return), each keeps to its own
// row's character type and width, and its action stores what it accepted.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "codec/cipher.h"
#include "codec/key_table.h"
#include "security_host.h"

namespace vezel4::panels::testing {
namespace {

using namespace std::string_literals;

struct FieldCase {
  std::string name;
  std::function<void(const SecurityPage&)> enable;  // makes the field take input
  const char* outlet;
  const char* key;
  std::u16string before;                      // typed first (nothing when empty)
  std::optional<toolkit::NSRange> selection;  // then selected (all when not given)
  std::u16string typed;                       // and typed or pasted
  std::u16string shown;                       // the field's text afterwards
  bool password;
  std::string storedName;  // the stored nibble text (password fields: see `password`)
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class SecurityField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SecurityField, TakesOnlyWhatItsRowAllowsAndStoresItOnReturn) {
  const FieldCase& c = GetParam();
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  c.enable(page);
  if (!c.before.empty()) {
    ASSERT_TRUE(page.type(c.outlet, c.before));
  }
  ASSERT_TRUE(page.type(c.outlet, c.typed, c.selection));
  const cf::StringRef shown = page.field(c.outlet)->stringValue();
  EXPECT_EQ(std::u16string{shown->characters()}, c.shown);
  if (!c.password) {
    EXPECT_EQ(page.stored(c.key), c.storedName);
  } else if (c.shown.empty()) {
    EXPECT_EQ(page.stored(c.key), "");
  } else {
    EXPECT_EQ(page.stored(c.key),
              codec::OVCFStringEncodeWithEncrypt(shown->utf8(), 4, 0, codec::KeyTable::builtIn()));
  }
}

const auto mode = [](const char* choice) {
  return [choice](const SecurityPage& page) { ASSERT_TRUE(page.chooseMode(choice)); };
};
const auto privateUser = [](const SecurityPage& page) { ASSERT_TRUE(page.authenticateAs(1)); };
const auto accountTrack = [](const SecurityPage& page) {
  ASSERT_TRUE(page.accountTrack()->performClick());
};

const std::u16string k15Ideographs(15, u'\u6F22');

INSTANTIATE_TEST_SUITE_P(
    Fields, SecurityField,
    ::testing::Values(
        // ASCII, 16 wide: the quotation marks, the plus sign and the é are dropped.
        FieldCase{"secureIDFiltered", mode("secure"), "secureIDEditText", kSecureName, u"",
                  std::nullopt, u"ID-\"1234\"+\u00E9", u"ID-1234", false, "49442=31323334"},
        // 8 wide: nine characters are refused whole.
        FieldCase{"securePasswordTooLong", mode("secure"), "securePasswordEditText", kSecureKey,
                  u"", std::nullopt, u"Pa55word!", u"", true, ""},
        // Any character, 30 wide: 15 ideographs fit.
        FieldCase{"boxFileNameIdeographs", mode("store"), "boxFileNameEditText", kBoxFileName, u"",
                  std::nullopt, k15Ideographs, k15Ideographs, false,
                  ">6;<:2>6;<:2>6;<:2>6;<:2>6;<:2>6;<:2>6;<:2>6;<:2>6;<:2>6;<:2>6;<:2>6;<:2>6;<:2"
                  ">6;<:2>6;<:2"},
        // Digits only.
        FieldCase{"boxNumberPaste", mode("storeprint"), "boxNumberEditText", kBoxNumber, u"",
                  std::nullopt, u"12a4", u"124", false, "313234"},
        // A decomposed é is stored composed.
        FieldCase{"userNameComposed", privateUser, "userNameEditText", kUserName, u"", std::nullopt,
                  u"e\u0301", u"\u00E9", false, "<3:9"},
        // A pasted U+0000 shields nothing after it.
        FieldCase{"userPasswordAfterANul", privateUser, "userPasswordEditText", kUserKey, u"",
                  std::nullopt, u"\0\"pw+"s, u"pw", true, ""},
        // The ninth character into the 8-wide account name.
        FieldCase{"sectionNameNinth", accountTrack, "sectionNameEditText", kSectionName,
                  u"ABCDEFGH", toolkit::NSRange{8, 0}, u"I", u"ABCDEFGH", false,
                  "4142434445464748"},
        FieldCase{"sectionPasswordAscii", accountTrack, "sectionPasswordEditText", kSectionKey, u"",
                  std::nullopt, u"\u03B1c", u"c", true, ""}),
    panelkit::testing::CaseName{});

// A refused paste into the middle of a field: the earlier text stays, the caret goes back where
// the paste began, and Return stores the earlier text.
TEST(SecurityField, ARefusedPasteLeavesTheTextAndTheCaretWhereThePasteBegan) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("secure"));
  ASSERT_TRUE(page.type("secureIDEditText", "ABCDEFGH"));
  toolkit::NSTextField* field = page.field("secureIDEditText");
  toolkit::NSText* editor = field->beginEditing();
  ASSERT_NE(editor, nullptr);
  editor->setSelectedRange({4, 0});
  ASSERT_TRUE(editor->insertText(*cf::str("123456789")));  // 17 wide
  EXPECT_EQ(text(field->stringValue().get()), "ABCDEFGH");
  EXPECT_EQ(editor->selectedRange(), (toolkit::NSRange{4, 0}));
  ASSERT_TRUE(editor->insertText(*cf::str("12")));
  EXPECT_EQ(editor->selectedRange(), (toolkit::NSRange{6, 0}));
  ASSERT_TRUE(editor->insertNewline());
  EXPECT_EQ(page.stored(kSecureName), "41424344313245464748");  // ABCD12EFGH
}

}  // namespace
}  // namespace vezel4::panels::testing
