// The Security fields' rules on whole UTF-8 values, as the filter judges a job's values: the
// width of UTF-8 and UTF-32 texts and the verdict on a value for a field. (The table, the
// character filters and the width of each code point are tested through the panel's own names,
// which are these rules: panels/security/tests/edit_text_test.cpp.)
#include "contract/security_fields.h"
#include "test_support/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vezel4::contract {
namespace {

using testing_support::CaseName;

// Repeats whole texts, not bytes: repeat(kIdeograph, 15) is 15 characters in 45 bytes, of width
// 30. A count of zero or less gives an empty string.
std::string repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Written as bytes so that each text is the same whatever character set the compiler assumes. The
// widths follow the code point and not the byte count: kEAcute and kAlpha both take two bytes, yet
// count 1 and 2, and the four bytes of kExtensionB count 2.
const std::string kIdeograph = "\xE6\xBC\xA2";       // U+6F22, width 2
const std::string kExtensionB = "\xF0\xA0\x80\x8B";  // U+2000B, width 2
const std::string kEAcute = "\xC3\xA9";              // U+00E9, width 1
const std::string kAlpha = "\xCE\xB1";               // U+03B1, width 2

struct Utf8WidthCase {
  std::string name;
  std::string text;
  // Nothing when the text is expected to be refused as not UTF-8, which is a different answer from
  // a width of 0.
  std::optional<long> width;
};

class Utf8Width : public testing::TestWithParam<Utf8WidthCase> {};

TEST_P(Utf8Width, SumsTheCodePointsUpToTheFirstNul) {
  EXPECT_EQ(widthOfUtf8(GetParam().text), GetParam().width);
}

// "ab" plus an ideograph is 1 + 1 + 2 = 4. The texts with a NUL give their length explicitly,
// since a string built from the bare literal would end at the NUL and the bytes behind it would
// never be tested. A NUL ends the counting but not the check of the encoding: "ab\0cd" has width
// 2, while "a\0\xFF" has no width at all, because of the bad byte after the NUL.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Width,
                         testing::Values(Utf8WidthCase{"empty", "", 0},
                                         Utf8WidthCase{"latinAndIdeograph", "ab" + kIdeograph, 4},
                                         Utf8WidthCase{"eAcuteAndAlpha", kEAcute + kAlpha, 3},
                                         Utf8WidthCase{"extensionBCountsOnce", kExtensionB, 2},
                                         Utf8WidthCase{"stopsAtNul", std::string{"ab\0cd", 5}, 2},
                                         Utf8WidthCase{"notUtf8", "ab\xC3", std::nullopt},
                                         Utf8WidthCase{"notUtf8AfterNul", std::string{"a\0\xFF", 3},
                                                       std::nullopt}),
                         CaseName{});

TEST(Utf32Width, CountsAsTheUtf8FormAndASurrogateAsOne) {
  EXPECT_EQ(widthOfUtf32(U"ab\u6F22\U0002000B"), 6);
  // A lone surrogate has no well-formed UTF-8 form, so only the UTF-32 function can meet one; it
  // counts 1, giving 1 + 1 + 1 = 3.
  EXPECT_EQ(widthOfUtf32(std::u32string{U'a', 0xD800, U'b'}), 3);
  // The braces build a string of three elements, the zero included; counting stops at that zero,
  // so only the first letter is counted.
  EXPECT_EQ(widthOfUtf32(std::u32string{U'a', 0, U'b'}), 1);
  EXPECT_EQ(widthOfUtf32(U""), 0);
}

struct ValueCase {
  std::string name;
  // Borrowed, and dereferenced by the test without a null check, so every case must name a field
  // that exists.
  const SecurityField* field;
  std::string value;
  FieldValueCheck expected;
};

class FieldValue : public testing::TestWithParam<ValueCase> {};

TEST_P(FieldValue, IsJudgedByTheFieldsTypeAndWidth) {
  EXPECT_EQ(checkFieldValue(*GetParam().field, GetParam().value), GetParam().expected);
}

// constexpr makes these lookups run while compiling, and requires the results to point to objects
// of static storage, so the cases can hold the pointers for the whole run.
constexpr const SecurityField* kId = findSecurityField(kSecureName);         // ASCII, 16
constexpr const SecurityField* kSecurePass = findSecurityField(kSecureKey);  // ASCII, 8
constexpr const SecurityField* kBox = findSecurityField(kBoxNumber);         // digits, 9
constexpr const SecurityField* kFileName = findSecurityField(kBoxFileName);  // wide, 30
constexpr const SecurityField* kUser = findSecurityField(kUserName);         // wide, 64

using enum FieldValueCheck;

// The limits are tested from both sides: 15 ideographs are 30 wide and fill the file name, 16 are
// 32 and too wide; 30 ideographs and 4 letters are 60 + 4 = 64 and fill the user name. Where two
// faults meet, the order of the verdicts matters: 70 letters and a quote are both too wide and
// refused, and the character wins. A NUL inside a value is a refused character, even though the
// width stops counting there. An empty value is accepted, so a caller that needs one filled in
// must check that itself.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldValue,
    testing::Values(
        ValueCase{"identifier", kId, "1234", kAccepted},
        ValueCase{"identifierFull", kId, repeat("x", 16), kAccepted},
        ValueCase{"identifierTooWide", kId, repeat("x", 17), kTooWide},
        ValueCase{"identifierWithEAcute", kId, "12" + kEAcute, kRefusedCharacter},
        ValueCase{"identifierWithQuote", kId, "12\"4", kRefusedCharacter},
        ValueCase{"identifierWithTab", kId, "12\t4", kRefusedCharacter},
        ValueCase{"passwordWithPlus", kSecurePass, "a+b", kRefusedCharacter},
        ValueCase{"passwordWithSpaceAndTilde", kSecurePass, "p w~rd!", kAccepted},
        ValueCase{"passwordTooWide", kSecurePass, "123456789", kTooWide},
        ValueCase{"boxNumberLeadingZeros", kBox, "0042", kAccepted},
        ValueCase{"boxNumberFull", kBox, "123456789", kAccepted},
        ValueCase{"boxNumberTooWide", kBox, "1234567890", kTooWide},
        ValueCase{"boxNumberWithALetter", kBox, "12a4", kRefusedCharacter},
        ValueCase{"boxNumberFullwidthDigit", kBox, "\xEF\xBC\x91", kRefusedCharacter},
        ValueCase{"fileName15Ideographs", kFileName, repeat(kIdeograph, 15), kAccepted},
        ValueCase{"fileName16Ideographs", kFileName, repeat(kIdeograph, 16), kTooWide},
        ValueCase{"fileNameGreekCountsTwo", kFileName, repeat(kAlpha, 16), kTooWide},
        ValueCase{"user64Letters", kUser, repeat("a", 64), kAccepted},
        ValueCase{"user65Letters", kUser, repeat("a", 65), kTooWide},
        ValueCase{"user30IdeographsAnd4Letters", kUser, repeat(kIdeograph, 30) + "abcd", kAccepted},
        ValueCase{"user33Ideographs", kUser, repeat(kIdeograph, 33), kTooWide},
        ValueCase{"userExtensionB", kUser, kExtensionB + kEAcute, kAccepted},
        ValueCase{"userWithPlus", kUser, "Ana+Luis", kRefusedCharacter},
        ValueCase{"userWithNul", kUser, std::string{"a\0b", 3}, kRefusedCharacter},
        ValueCase{"refusedBeforeTooWide", kUser, repeat("a", 70) + "\"", kRefusedCharacter},
        ValueCase{"notUtf8", kUser, "Ana\xC3", kNotUtf8},
        ValueCase{"emptyIsTheCallersQuestion", kId, "", kAccepted}),
    CaseName{});

}  // namespace
}  // namespace vezel4::contract
