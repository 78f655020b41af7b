// Strings: encodings in and out, UTF-16 access, comparison, normalisation, integer reading and
// formatting.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "cf/cf.h"
#include "test_support.h"

namespace vezel4::cf {
namespace {

using namespace std::string_literals;

// The bytes are a std::string so that NULs inside them survive; the s suffix on the literals below
// does the same.
struct DecodeCase {
  const char* name;
  std::string bytes;
  CFStringEncoding encoding;
  std::optional<std::string> utf8;  // nothing: the bytes do not convert
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

// A case with expected text is checked in both directions, so a decoder and an encoder that
// disagree fail even if the decoded text is right.
TEST_P(Decoding, ConvertsExactlyOrGivesNothing) {
  const auto& c = GetParam();
  const auto s = String::createWithBytes(c.bytes, c.encoding);
  if (!c.utf8) {
    EXPECT_EQ(s, nullptr);
    return;
  }
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->utf8(), *c.utf8);
  // Every supported encoding converts back to the same bytes.
  EXPECT_EQ(s->getCString(c.encoding), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    All, Decoding,
    testing::Values(
        DecodeCase{"utf8", "caf\xC3\xA9 \xF0\x9F\x96\xA8", kCFStringEncodingUTF8,
                   "caf\xC3\xA9 \xF0\x9F\x96\xA8"},
        DecodeCase{"utf8WithNul", "a\0b"s, kCFStringEncodingUTF8, "a\0b"s},
        DecodeCase{"utf8LoneContinuation", "\x80", kCFStringEncodingUTF8, std::nullopt},
        DecodeCase{"utf8Overlong", "\xC0\xAF", kCFStringEncodingUTF8, std::nullopt},
        DecodeCase{"utf8Surrogate", "\xED\xA0\x80", kCFStringEncodingUTF8, std::nullopt},
        DecodeCase{"utf8Truncated", "\xE3\x81", kCFStringEncodingUTF8, std::nullopt},
        DecodeCase{"ascii", "Letter", kCFStringEncodingASCII, "Letter"},
        DecodeCase{"asciiHighByte", "caf\xE9", kCFStringEncodingASCII, std::nullopt},
        DecodeCase{"isoLatin1", "caf\xE9 \xBD", kCFStringEncodingISOLatin1, "caf\xC3\xA9 \xC2\xBD"},
        DecodeCase{"isoLatin1C1", "\x80", kCFStringEncodingISOLatin1, "\xC2\x80"},
        DecodeCase{"windowsLatin1", "\x80 caf\xE9 \x93q\x94", kCFStringEncodingWindowsLatin1,
                   "\xE2\x82\xAC caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
        // The five bytes Windows leaves unassigned read as the C1 controls of the same value.
        DecodeCase{"windowsLatin1Unassigned", "\x81\x9D", kCFStringEncodingWindowsLatin1,
                   "\xC2\x81\xC2\x9D"},
        DecodeCase{"macRoman", "caf\x8E \xA5 \xDB", kCFStringEncodingMacRoman,
                   "caf\xC3\xA9 \xE2\x80\xA2 \xE2\x82\xAC"},
        DecodeCase{"macJapanese", "\x82\xA0\x93\xFA\x96\x7B A4 \xB1", kCFStringEncodingMacJapanese,
                   "\xE3\x81\x82\xE6\x97\xA5\xE6\x9C\xAC A4 \xEF\xBD\xB1"},
        DecodeCase{"macJapaneseBrokenLead", "\x82", kCFStringEncodingMacJapanese, std::nullopt},
        DecodeCase{"utf16be", "\x00\x41\x30\x42"s, kCFStringEncodingUTF16BE, "A\xE3\x81\x82"},
        DecodeCase{"utf16le", "\x41\x00\x42\x30"s, kCFStringEncodingUTF16LE, "A\xE3\x81\x82"},
        DecodeCase{"utf16OddLength", "\x41\x00\x42"s, kCFStringEncodingUTF16LE, std::nullopt},
        DecodeCase{"unsupportedEncoding", "abc", 0x0999, std::nullopt}),
    testing_support::CaseName{});

// Compares with literal numbers, because tests that use only the names would still pass if a
// constant changed its value.
TEST(Decoding, EncodingConstantsHaveThePlatformNumbers) {
  EXPECT_EQ(kCFStringEncodingMacRoman, 0U);
  EXPECT_EQ(kCFStringEncodingISOLatin1, 0x0201U);
  EXPECT_EQ(kCFStringEncodingWindowsLatin1, 0x0500U);
  EXPECT_EQ(kCFStringEncodingMacJapanese, 1U);
  EXPECT_EQ(kCFStringEncodingUTF8, 0x08000100U);
  EXPECT_EQ(kCFStringEncodingASCII, 0x0600U);
  EXPECT_EQ(systemEncoding(), kCFStringEncodingMacRoman);
  EXPECT_TRUE(isSupportedEncoding(kCFStringEncodingMacJapanese));
  EXPECT_FALSE(isSupportedEncoding(0x0999));
  // A null C string is allowed and gives null.
  EXPECT_EQ(String::createWithCString(nullptr, kCFStringEncodingUTF8), nullptr);
}

// bufferSize includes the terminating NUL, so a text of three bytes needs 4. An empty bytes field
// means that the conversion must be refused.
struct EncodeCase {
  const char* name;
  const char* utf8;
  CFStringEncoding encoding;
  std::size_t bufferSize;
  std::optional<std::string> bytes;
};

class Encoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encoding, GivesExactBytesThatFitTheBufferOrNothing) {
  const auto& c = GetParam();
  EXPECT_EQ(str(c.utf8)->getCString(c.encoding, c.bufferSize), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    All, Encoding,
    testing::Values(
        EncodeCase{"asciiFits", "abc", kCFStringEncodingASCII, 4, "abc"},
        EncodeCase{"asciiNoRoomForNul", "abc", kCFStringEncodingASCII, 3, std::nullopt},
        EncodeCase{"asciiRefusesAccent", "caf\xC3\xA9", kCFStringEncodingASCII, 255, std::nullopt},
        EncodeCase{"utf8CountsBytes", "\xC3\xA9\xC3\xA9", kCFStringEncodingUTF8, 5,
                   "\xC3\xA9\xC3\xA9"},
        EncodeCase{"utf8TooLong", "\xC3\xA9\xC3\xA9", kCFStringEncodingUTF8, 4, std::nullopt},
        EncodeCase{"latin1RefusesKana", "\xE3\x81\x82", kCFStringEncodingISOLatin1,
                   std::string::npos, std::nullopt},
        EncodeCase{"macRomanRefusesKana", "\xE3\x81\x82", kCFStringEncodingMacRoman,
                   std::string::npos, std::nullopt},
        EncodeCase{"macJapanese", "\xE3\x81\x82", kCFStringEncodingMacJapanese, std::string::npos,
                   "\x82\xA0"}),
    testing_support::CaseName{});

// U+2000B lies above U+FFFF and takes two units. Less 0x10000 it is 0x1000B, whose upper ten bits,
// 0x40, give D840 and whose lower ten, 0x0B, give DC0B. The length is therefore 1 + 1 + 2 = 4.
TEST(UTF16Access, CountsAndIndexesInUTF16Units) {
  const auto s = str("a\xC3\xA9\xF0\xA0\x80\x8B");  // a, é, U+2000B (a surrogate pair)
  EXPECT_EQ(s->length(), 4);
  EXPECT_EQ(s->characterAtIndex(1), u'\u00E9');
  EXPECT_EQ(s->characterAtIndex(2), 0xD840);
  EXPECT_EQ(s->characterAtIndex(3), 0xDC0B);
  // An index outside the string gives 0, on either side.
  EXPECT_EQ(s->characterAtIndex(4), 0);
  EXPECT_EQ(s->characterAtIndex(-1), 0);
  EXPECT_EQ(s->createSubstring({1, 1})->utf8(), "\xC3\xA9");
  // Ranges are a start and a length, cut to the string: from 2 only two units are left of the 99
  // asked for.
  EXPECT_EQ(s->createSubstring({2, 99})->length(), 2);
  // Units -3 to 0 are asked for and only unit 0 exists. The part before the start is lost; the
  // range does not slide to the right, which would give four units.
  EXPECT_EQ(s->createSubstring({-3, 4})->utf8(), "a");
  EXPECT_EQ(s->characters(), u"a\u00E9\U0002000B");
}

TEST(UTF16Access, AnUnpairedSurrogateHasNoExactUTF8) {
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  const auto s = String::createWithCharacters({lone, 3});
  EXPECT_EQ(s->length(), 3);
  EXPECT_EQ(s->utf8(),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(s->getCString(kCFStringEncodingUTF8), std::nullopt);
}

TEST(Comparison, IsExactByDefaultAndFoldsCaseOnRequest) {
  EXPECT_EQ(str("True")->compare(*str("true")), std::strong_ordering::less);
  EXPECT_EQ(str("True")->compare(*str("true"), kCompareCaseInsensitive),
            std::strong_ordering::equal);
  EXPECT_EQ(str("PAGESIZE")->compare(*str("PageSize"), kCompareCaseInsensitive),
            std::strong_ordering::equal);
  EXPECT_EQ(str("Stra\xC3\x9F"
                "e")
                ->compare(*str("STRASSE"), kCompareCaseInsensitive),
            std::strong_ordering::equal);
  EXPECT_EQ(str("a")->compare(*str("b"), kCompareCaseInsensitive), std::strong_ordering::less);
  EXPECT_TRUE(str("A4Small")->hasPrefix(*str("A4")));
  EXPECT_FALSE(str("A4")->hasPrefix(*str("A4Small")));
  EXPECT_TRUE(str("x")->equalsUTF8("x"));
  EXPECT_FALSE(str("x")->equalsUTF8("X"));
}

struct NormalizeCase {
  const char* name;
  const char* input;
  NormalizationForm form;
  const char* output;
};

class Normalization : public testing::TestWithParam<NormalizeCase> {};

// Compares the UTF-8 bytes, since composed and decomposed text look the same when printed.
TEST_P(Normalization, UsesTheUnicodeForms) {
  const auto& c = GetParam();
  const auto result = str(c.input)->createNormalized(c.form);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->utf8(), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    All, Normalization,
    testing::Values(
        NormalizeCase{"composesAccent", "e\xCC\x81", NormalizationForm::kC, "\xC3\xA9"},
        NormalizeCase{"composesHangul", "\xE1\x84\x80\xE1\x85\xA1", NormalizationForm::kC,
                      "\xEA\xB0\x80"},
        NormalizeCase{"keepsComposedText", "caf\xC3\xA9", NormalizationForm::kC, "caf\xC3\xA9"},
        NormalizeCase{"keepsCompatibilityCharacters", "\xEF\xBD\xB1", NormalizationForm::kC,
                      "\xEF\xBD\xB1"},
        NormalizeCase{"decomposes", "\xC3\xA9", NormalizationForm::kD, "e\xCC\x81"},
        NormalizeCase{"compatibilityFold", "\xEF\xBD\xB1", NormalizationForm::kKC, "\xE3\x82\xA2"}),
    testing_support::CaseName{});

struct IntCase {
  const char* name;
  const char* text;
  int value;
};

class IntValue : public testing::TestWithParam<IntCase> {};

TEST_P(IntValue, ReadsTheLeadingDecimalNumber) {
  // The text is added to the message because these cases have no names to tell them apart.
  EXPECT_EQ(str(GetParam().text)->intValue(), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(All, IntValue,
                         testing::Values(IntCase{"leadingZeros", "0042", 42},
                                         IntCase{"twoLeadingZeros", "007", 7},
                                         IntCase{"blanksThenDigitsThenLetters", "  12a4", 12},
                                         IntCase{"tabThenNegative", "\t-5", -5},
                                         IntCase{"plusSign", "+3", 3}, IntCase{"letters", "abc", 0},
                                         IntCase{"empty", "", 0}, IntCase{"signAlone", "-", 0},
                                         IntCase{"zeros", "000", 0},
                                         IntCase{"tooLarge", "99999999999", INT_MAX},
                                         IntCase{"tooSmall", "-99999999999", INT_MIN}),
                         testing_support::CaseName{});

struct FormatCase {
  const char* name;
  const char* format;
  std::string expected;
};

class Formatting : public testing::TestWithParam<FormatCase> {};

// Each format runs against the same five arguments, in this order: the string ID, the string
// Secure print, the integer 7, a Number holding 42, and a null object. A position such as %2$@
// counts from 1.
TEST_P(Formatting, FillsConversionsFromTheGivenArgumentsOnly) {
  const auto& c = GetParam();
  const auto id = str("ID");
  const auto mode = str("Secure print");
  const auto number = Number::create(42);
  const auto result = String::createWithFormat(
      *str(c.format), {id.get(), mode.get(), 7LL, number.get(), static_cast<Object*>(nullptr)});
  EXPECT_EQ(result->utf8(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    All, Formatting,
    testing::Values(
        FormatCase{"sequential", "%@ is required for %@.", "ID is required for Secure print."},
        FormatCase{"positional", "%2$@: enter %1$@ (%1$@)", "Secure print: enter ID (ID)"},
        FormatCase{"integer", "%3$d and %3$ld", "7 and 7"},
        FormatCase{"integerFromString", "%d", "0"}, FormatCase{"numberObject", "%4$@", "42"},
        FormatCase{"numberObjectAsInteger", "%4$d %4$i %4$u %4$ld", "42 42 42 42"},
        FormatCase{"numberAmongObjects", "%@ #%4$d of %3$u: %1$@", "ID #42 of 7: ID"},
        FormatCase{"nullObject", "%5$@", "(null)"}, FormatCase{"missingArgument", "[%9$@]", "[]"},
        FormatCase{"percent", "100%% %s", "100% ID"},
        FormatCase{"unknownConversion", "%x %@", "%x ID"},
        FormatCase{"trailingPercent", "50%", "50%"}),
    testing_support::CaseName{});

// Gives 7 and not 007, so the string is converted to a number rather than copied.
TEST(Formatting, ReadsAStringArgumentOfAnIntegerConversionAsItsIntValue) {
  const auto boxNumber = str("007");
  EXPECT_EQ(String::createWithFormat(*str("%d"), {boxNumber.get()})->utf8(), "7");
}

// Compares references, so an equal but separate copy would fail. orEmpty likewise passes a present
// string through untouched.
TEST(Strings, CopyingAStringSharesItAndOrEmptyReplacesOnlyNull) {
  const auto name = str("Secure print");
  EXPECT_EQ(String::createCopy(*name), name);  // strings never change: the same object
  EXPECT_EQ(orEmpty(name), name);
  const auto empty = orEmpty(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->empty());
}

// The byte FF occurs in no valid UTF-8. createWithUTF8 lets the caller notice this through null,
// while str gives a usable object even then, which is why the tests can call methods on its result
// directly.
TEST(Strings, InvalidUTF8GivesNothingButStrGivesTheEmptyString) {
  EXPECT_EQ(String::createWithUTF8("\xFF"), nullptr);
  ASSERT_NE(str("\xFF"), nullptr);
  EXPECT_TRUE(str("\xFF")->empty());
}

}  // namespace
}  // namespace vezel4::cf
