// What the Security page's text fields accept: the property table lookups, the four filters, the
// code-point walk, filtering of whole texts, the width of code points and texts, and NFC.
#include "security/edit_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "test_support.h"

namespace vezel4::security {
namespace {

using cf::str;
using testing::CaseName;
using testing::kBoxFileName;
using testing::kBoxNumber;
using testing::kSectionKey;
using testing::kSectionName;
using testing::kSecureKey;
using testing::kSecureName;
using testing::kUserKey;
using testing::kUserName;

// --- The property table ------------------------------------------------------------------------

struct LookupCase {
  // Becomes the case's suffix in the gtest name through CaseName, so it has to be unique within
  // the suite and hold only characters gtest allows there: no spaces, hyphens or slashes.
  std::string name;
  std::string key;
  // 0 is the wide type, which a key outside the table gets too, so the type alone does not tell an
  // unknown key from a wide field. The width does: 0 for an unknown key, above 0 for the eight
  // fields.
  std::int32_t type;
  // Counted in East Asian columns, not in characters or UTF-16 units: a width of 64 holds 64 Latin
  // letters but only 32 ideographs.
  std::int32_t maxWidth;
  bool password;
  bool required;
};

class EditTextLookup : public ::testing::TestWithParam<LookupCase> {};

// Asks all four lookups about the same key, so a table row whose columns got mixed up fails here.
// The match has to be exact: a prefix of a key, a key with a letter more and a key in other case
// must all fall through to the defaults.
TEST_P(EditTextLookup, FindsTheKeyExactly) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(GetEditTextType(c.key), c.type);
  EXPECT_EQ(GetEditTextMaxLength(c.key), c.maxWidth);
  EXPECT_EQ(IsEditTextPassword(c.key), c.password);
  EXPECT_EQ(IsEditTextRequired(c.key), c.required);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditTextLookup,
    ::testing::Values(
        LookupCase{"secureName", kSecureName, kEditTextTypeAscii, 16, false, true},
        LookupCase{"secureKey", kSecureKey, kEditTextTypeAscii, 8, true, false},
        LookupCase{"boxFileName", kBoxFileName, kEditTextTypeWide, 30, false, false},
        LookupCase{"boxNumber", kBoxNumber, kEditTextTypeNumeric, 9, false, true},
        LookupCase{"userName", kUserName, kEditTextTypeWide, 64, false, true},
        LookupCase{"userKey", kUserKey, kEditTextTypeAscii, 64, true, false},
        LookupCase{"sectionName", kSectionName, kEditTextTypeAscii, 8, false, false},
        LookupCase{"sectionKey", kSectionKey, kEditTextTypeAscii, 8, true, false},
        // Not in the table: the wide type, no width, neither a password nor required.
        LookupCase{"prefixOfAKey", "local.orvane.printers.vezel4.secure", 0, 0, false, false},
        LookupCase{"keyWithMore", std::string{kSecureKey} + "s", 0, 0, false, false},
        LookupCase{"otherCase", "local.orvane.printers.vezel4.SECUREKEY", 0, 0, false, false},
        LookupCase{"empty", "", 0, 0, false, false}),
    CaseName{});

// The null key marks the end and counts towards the size. Code that compares keys must stop before
// that entry, because a null pointer is no C string to compare with.
TEST(EditTextTable, EndsWithANullKeyAfterTheEightFields) {
  // Has to be fatal: back() and index 7 below would read outside a table that came out shorter.
  ASSERT_EQ(myEditInfTable.size(), 9U);
  EXPECT_EQ(myEditInfTable.back().key, nullptr);
  // Compares characters, not pointers: the keys in test_support.h are literals of their own, so
  // the addresses may differ while the texts agree.
  EXPECT_STREQ(myEditInfTable.front().key, kSecureName);
  EXPECT_STREQ(myEditInfTable[7].key, kSectionKey);
}

// --- Filters -----------------------------------------------------------------------------------

struct FilterCase {
  std::string name;
  // A char32_t rather than a UTF-16 unit, so that one value can be a plane 2 ideograph as well as
  // a lone surrogate.
  char32_t codePoint;
  // In these cases the types nest: what numeric takes, alphanumeric takes, then ASCII, then wide.
  // A new case that breaks this order points to a slip in the case or a changed rule.
  bool wide, ascii, alphaNumeric, numeric;
};

class KeyFilters : public ::testing::TestWithParam<FilterCase> {};

// Calls each filter directly and then reaches it through a setting key, which also covers the step
// from key to type to filter. The alphanumeric filter is checked directly only, since none of the
// eight keys has that type.
TEST_P(KeyFilters, AcceptWhatTheirTypeAllows) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(WideCharKeyFilter(c.codePoint), c.wide);
  EXPECT_EQ(AsciiKeyFilter(c.codePoint), c.ascii);
  EXPECT_EQ(AlphaNumericKeyFilter(c.codePoint), c.alphaNumeric);
  EXPECT_EQ(NumericKeyFilter(c.codePoint), c.numeric);
  // Through the keys: the fields of the three types in use, and a key outside the table.
  EXPECT_EQ(FilterEditTextInputKey(kUserName, c.codePoint), c.wide);
  EXPECT_EQ(FilterEditTextInputKey(kSectionKey, c.codePoint), c.ascii);
  EXPECT_EQ(FilterEditTextInputKey(kBoxNumber, c.codePoint), c.numeric);
  // A key outside the table is filtered as wide, so the filter does not keep text out of such a
  // field. Its maximum width of 0 does that.
  EXPECT_EQ(FilterEditTextInputKey("WaitMode", c.codePoint), c.wide);
}

// The cases sit at the edges of the rules. '~' (0x7E) is the last code point ASCII takes and 0x7F
// is already refused. The quotation mark and the plus sign are refused by every type, the wide one
// included. A fullwidth digit is not numeric, and both ends of the surrogate range, 0xD800 and
// 0xDFFF, are refused everywhere.
INSTANTIATE_TEST_SUITE_P(
    CodePoints, KeyFilters,
    ::testing::Values(FilterCase{"digit0", U'0', true, true, true, true},
                      FilterCase{"digit9", U'9', true, true, true, true},
                      FilterCase{"upperA", U'A', true, true, true, false},
                      FilterCase{"upperZ", U'Z', true, true, true, false},
                      FilterCase{"lowerZ", U'z', true, true, true, false},
                      FilterCase{"space", U' ', true, true, false, false},
                      FilterCase{"tilde", U'~', true, true, false, false},
                      FilterCase{"hyphen", U'-', true, true, false, false},
                      FilterCase{"quotationMark", U'"', false, false, false, false},
                      FilterCase{"plusSign", U'+', false, false, false, false},
                      FilterCase{"delete", 0x7F, true, false, false, false},
                      FilterCase{"tab", U'\t', true, false, false, false},
                      FilterCase{"eAcute", 0xE9, true, false, false, false},
                      FilterCase{"fullwidthDigit", 0xFF11, true, false, false, false},
                      FilterCase{"ideograph", 0x6F22, true, false, false, false},
                      FilterCase{"extensionB", 0x2000B, true, false, false, false},
                      FilterCase{"loneHighSurrogate", 0xD800, false, false, false, false},
                      FilterCase{"loneLowSurrogate", 0xDFFF, false, false, false, false}),
    CaseName{});

// --- The code-point walk -----------------------------------------------------------------------

struct WalkCase {
  std::string name;
  std::u16string buffer;
  // Counts UTF-16 units, not code points, and may lie outside the buffer: such an index yields
  // code point 0 and sets next to the buffer's length.
  long index;
  char32_t codePoint;
  long next;
};

class ComposedCharWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ComposedCharWalk, ReadsOneCodePoint) {
  const WalkCase& c = GetParam();
  // A value no case expects, so a call that leaves next unwritten fails instead of passing by
  // chance.
  long next = -7;
  EXPECT_EQ(UCFindComposedCharAtIndex(c.buffer, c.index, &next), c.codePoint);
  EXPECT_EQ(next, c.next);
  // The out pointer is optional: null must be accepted and must not change the code point
  // returned.
  EXPECT_EQ(UCFindComposedCharAtIndex(c.buffer, c.index, nullptr), c.codePoint);
}

// In "pair" the units are a, D840, DC0B, b. Index 1 joins D840 and DC0B into 0x10000 + (0x40 <<
// 10) + 0x0B = 0x2000B and moves on by two, to 3. The walk never looks back, so an index on the
// low half yields DC0B alone. A high surrogate without a low one after it also stands alone and
// moves on by one; after "twoHighs" the next call starts at the intact pair.
INSTANTIATE_TEST_SUITE_P(Buffers, ComposedCharWalk,
                         ::testing::Values(WalkCase{"bmp", u"a\u6F22", 1, 0x6F22, 2},
                                           WalkCase{"pair", u"a\U0002000Bb", 1, 0x2000B, 3},
                                           WalkCase{"lowHalfOfAPair", u"\U0002000B", 1, 0xDC0B, 2},
                                           WalkCase{"highBeforeALetter", u"\xD840z", 0, 0xD840, 1},
                                           WalkCase{"highAtTheEnd", u"a\xD840", 1, 0xD840, 2},
                                           WalkCase{"twoHighs", u"\xD840\xD840\xDC0B", 0, 0xD840,
                                                    1},
                                           WalkCase{"pastTheEnd", u"ab", 2, 0, 2},
                                           WalkCase{"negative", u"ab", -1, 0, 2}),
                         CaseName{});

// A plain TEST can share the fixture's name because the parameterised suite is registered under
// its prefix, as Buffers/ComposedCharWalk. A filter of ComposedCharWalk.* therefore runs this test
// only.
TEST(ComposedCharWalk, ReadsNoUnitBeyondTheBuffer) {
  const std::u16string units = u"a\U0002000B";  // a, high, low
  // The low half still lies in memory right behind the view. A read past the view's length would
  // join the pair and return 0x2000B instead of failing visibly, which is what the expected 0xD840
  // rules out.
  const std::u16string_view firstTwo{units.data(), 2};
  long next = 0;
  EXPECT_EQ(UCFindComposedCharAtIndex(firstTwo, 1, &next), 0xD840U);
  EXPECT_EQ(next, 2);
}

// --- Filtering texts ---------------------------------------------------------------------------

struct CheckCase {
  std::string name;
  std::u16string buffer;
  const char* key;
  // A null result and an empty one differ: an empty buffer gives null, while a buffer whose
  // characters were all refused gives an empty string.
  std::optional<std::u16string> result;  // nullopt: a null string
};

class CheckUniChar : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckUniChar, KeepsWhatTheKeysTypeAccepts) {
  const CheckCase& c = GetParam();
  const cf::StringRef result = CheckUniCharString(c.buffer, c.key);
  // Leaves before the comparison below, since an empty optional must not be dereferenced.
  if (!c.result) {
    EXPECT_EQ(result, nullptr);
    return;
  }
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->characters(), *c.result);
}

// Filtering goes by code point, so a pair is kept or dropped with both its units. It does not
// normalise: e and U+0301 come out as two units. Texts with U+0000 are built from a list of units,
// because a string made from a plain literal would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckUniChar,
    ::testing::Values(
        CheckCase{"boxNumber", u"12a4", kBoxNumber, u"124"},
        CheckCase{"wideKeepsPairsAndMarks", u"\"\U0002000B+e\u0301\u6F22", kUserName,
                  u"\U0002000Be\u0301\u6F22"},
        CheckCase{"asciiDropsPairsWhole", u"a\U0002000Bb\u00E9c", kSecureName, u"abc"},
        CheckCase{"wideDropsLoneSurrogates", std::u16string{0xDC0B, u'a', 0xD840}, kUserName, u"a"},
        CheckCase{"nulKeptByTheWideType", std::u16string{u'a', 0, u'b'}, kUserName,
                  std::u16string{u'a', 0, u'b'}},
        CheckCase{"nothingLeft", u"\"+", kBoxFileName, u""},
        CheckCase{"emptyBuffer", u"", kUserName, std::nullopt}),
    CaseName{});

// --- Width -------------------------------------------------------------------------------------

struct WidthRangeCase {
  std::string name;
  char32_t first;
  // Inclusive, so a single code point is written with first equal to last.
  char32_t last;
  int width;
};

class EastAsianWidth : public ::testing::TestWithParam<WidthRangeCase> {};

TEST_P(EastAsianWidth, CountsEveryCodePointOfTheRange) {
  const WidthRangeCase& c = GetParam();
  // Gathers the mismatches rather than failing inside the loop: a wrong rule for plane 3 would
  // otherwise print 65,534 failures instead of one line.
  std::vector<char32_t> wrong;
  for (char32_t codePoint = c.first; codePoint <= c.last; ++codePoint) {
    if (eastAsianWidth(codePoint) != c.width) wrong.push_back(codePoint);
  }
  // The count is streamed before std::hex and stays decimal. Mixing 0U with a char32_t makes the
  // last operand an unsigned int, so it prints as a hexadecimal number and not as a character.
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " code points differ, the first U+" << std::hex
                             << std::uppercase << (wrong.empty() ? 0U : wrong.front());
}

// Many ranges end right where the width changes, to catch a table that is off by one: 0x1159 is
// wide, 0x115A to 0x115E narrow, 0x115F wide again. The unassigned gaps are part of the contract.
// Newer Unicode data makes 0x9FBC to 0x9FFF wide, so swapping in a current table changes the
// result and fails here.
INSTANTIATE_TEST_SUITE_P(
    TellingValues, EastAsianWidth,
    ::testing::Values(WidthRangeCase{"letterA", U'A', U'A', 1},
                      WidthRangeCase{"eAcute", 0xE9, 0xE9, 1},
                      WidthRangeCase{"oneHalf", 0xBD, 0xBD, 1},
                      WidthRangeCase{"belowU0100", 0x00, 0xFF,
                                     1},  // ambiguous ones (¡ ° × ½) included
                      WidthRangeCase{"greekCapitalsToRho", 0x391, 0x3A1, 2},
                      WidthRangeCase{"greekU03A2Unassigned", 0x3A2, 0x3A2, 1},
                      WidthRangeCase{"greekCapitalsFromSigma", 0x3A3, 0x3A9, 2},
                      WidthRangeCase{"greekSmallToRho", 0x3B1, 0x3C1, 2},
                      WidthRangeCase{"greekFinalSigmaIsNarrow", 0x3C2, 0x3C2, 1},
                      WidthRangeCase{"greekSmallFromSigma", 0x3C3, 0x3C9, 2},
                      WidthRangeCase{"cyrillicIo", 0x401, 0x401, 2},
                      WidthRangeCase{"cyrillicBasic", 0x410, 0x44F, 2},
                      WidthRangeCase{"cyrillicSmallIo", 0x451, 0x451, 2},
                      WidthRangeCase{"combiningMarks", 0x300, 0x36F, 2},
                      WidthRangeCase{"enclosedAlphanumerics", 0x2460, 0x24E9, 2},
                      WidthRangeCase{"boxDrawingLight", 0x2500, 0x254B, 2},
                      WidthRangeCase{"boxDrawingDouble", 0x2550, 0x2573, 2},
                      WidthRangeCase{"hangulJamo", 0x1100, 0x1159, 2},
                      WidthRangeCase{"hangulJamoUnassigned", 0x115A, 0x115E, 1},
                      WidthRangeCase{"hangulChoseongFiller", 0x115F, 0x115F, 2},
                      WidthRangeCase{"cjkSymbols", 0x3000, 0x303E, 2},
                      WidthRangeCase{"hiragana", 0x3041, 0x3096, 2},
                      WidthRangeCase{"kanaMarksAndKatakana", 0x3099, 0x30FF, 2},
                      WidthRangeCase{"cjkExtensionA", 0x3400, 0x4DB5, 2},
                      WidthRangeCase{"yijingHexagrams", 0x4DC0, 0x4DFF, 1},
                      WidthRangeCase{"cjkUnified", 0x4E00, 0x9FBB, 2},
                      WidthRangeCase{"cjkUnassignedIn41", 0x9FBC, 0x9FFF, 1},
                      WidthRangeCase{"hangulSyllables", 0xAC00, 0xD7A3, 2},
                      WidthRangeCase{"surrogates", 0xD800, 0xDFFF, 1},
                      WidthRangeCase{"privateUse", 0xE000, 0xF8FF, 2},
                      WidthRangeCase{"compatibilityIdeographs", 0xF900, 0xFA2D, 2},
                      WidthRangeCase{"fullwidthForms", 0xFF01, 0xFF60, 2},
                      WidthRangeCase{"halfwidthKatakana", 0xFF61, 0xFF9F, 1},
                      WidthRangeCase{"fullwidthSigns", 0xFFE0, 0xFFE6, 2},
                      WidthRangeCase{"replacementCharacter", 0xFFFD, 0xFFFD, 2},
                      WidthRangeCase{"euroSign", 0x20AC, 0x20AC, 1},
                      WidthRangeCase{"plane1", 0x10000, 0x1FFFF, 1},
                      WidthRangeCase{"plane2", 0x20000, 0x2FFFD, 2},
                      WidthRangeCase{"plane2Nonchars", 0x2FFFE, 0x2FFFF, 1},
                      WidthRangeCase{"plane3", 0x30000, 0x3FFFD, 2},
                      WidthRangeCase{"plane14Tags", 0xE0001, 0xE007F, 1},
                      WidthRangeCase{"variationSelectors", 0xE0100, 0xE01EF, 2},
                      WidthRangeCase{"privateUsePlane15", 0xF0000, 0xFFFFD, 2},
                      WidthRangeCase{"privateUsePlane16", 0x100000, 0x10FFFD, 2}),
    CaseName{});

struct TextWidthCase {
  std::string name;
  std::u16string text;
  long width;
};

class TextWidth : public ::testing::TestWithParam<TextWidthCase> {};

// The sum stops at U+0000, whereas CheckUniCharString lets that character through for the wide
// type. A width therefore says nothing about what follows a zero, and a caller that limits text by
// width has to remove zeros first.
TEST_P(TextWidth, SumsTheCodePointsUpToTheFirstNul) {
  const cf::StringRef text = cf::String::createWithCharacters(GetParam().text);
  EXPECT_EQ(CFStringGetEastAsianWidth(text.get()), GetParam().width);
}

// "ab" and an ideograph give 1 + 1 + 2 = 4. A surrogate pair is one code point and adds 2 once,
// while each unpaired surrogate adds 1, so D840, a, DC0B make 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextWidth,
    ::testing::Values(TextWidthCase{"empty", u"", 0},
                      TextWidthCase{"latinAndIdeograph", u"ab\u6F22", 4},
                      TextWidthCase{"extensionBPairCountsOnce", u"\U0002000B", 2},
                      TextWidthCase{"greekAndCyrillic", u"\u03B1\u0416", 4},
                      TextWidthCase{"loneSurrogates", std::u16string{0xD840, u'a', 0xDC0B}, 3},
                      TextWidthCase{"stopsAtNul", std::u16string{u'a', u'b', 0, u'c'}, 2},
                      TextWidthCase{"leadingNul", std::u16string{0, u'a'}, 0}),
    CaseName{});

TEST(TextWidth, NullCountsZero) { EXPECT_EQ(CFStringGetEastAsianWidth(nullptr), 0); }

// --- Normalisation -----------------------------------------------------------------------------

TEST(StringConvertNormalize, ComposesAndKeepsNull) {
  // Four units become two: e with U+0301 turns into U+00E9, A with U+030A into U+00C5. The unnamed
  // source string lives until the end of this statement, so its raw pointer is good for the call.
  const cf::StringRef composed =
      stringConvertNormalize(cf::String::createWithCharacters(u"e\u0301A\u030A").get());
  ASSERT_NE(composed, nullptr);
  EXPECT_EQ(composed->characters(), u"\u00E9\u00C5");
  // Null comes back as null, not as an empty string, so callers can still tell the two apart after
  // normalising.
  EXPECT_EQ(stringConvertNormalize(nullptr), nullptr);
}

}  // namespace
}  // namespace vezel4::security
