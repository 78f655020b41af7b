#include "codec/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/case_name.h"

namespace vezel4::codec {
namespace {

using namespace std::string_literals;

struct Utf8Case {
  const char* name;
  // A std::string rather than a C string, so that the case with an embedded NUL keeps all 7 bytes.
  std::string bytes;
  bool valid;
};

class Utf8Validation : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validation, AcceptsOnlyWellFormedText) {
  EXPECT_EQ(isValidUtf8(GetParam().bytes), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Validation,
    testing::Values(Utf8Case{"empty", "", true}, Utf8Case{"asciiWithNul", "abc\0def"s, true},
                    Utf8Case{"twoBytes", "\xC3\xA9", true},
                    Utf8Case{"threeBytes", "\xE3\x81\x82", true},
                    Utf8Case{"fourBytes", "\xF0\x9F\x98\x80", true},
                    Utf8Case{"highestCodePoint", "\xF4\x8F\xBF\xBF", true},  // U+10FFFF
                    Utf8Case{"cutShort", "\xC3", false},
                    Utf8Case{"strayContinuation", "\xA9", false},
                    Utf8Case{"overlongSlash", "\xC0\xAF", false},
                    Utf8Case{"overlongThreeBytes", "\xE0\x80\xAF", false},
                    Utf8Case{"surrogate", "\xED\xA0\x80", false},
                    Utf8Case{"aboveTheHighestCodePoint", "\xF4\x90\x80\x80", false},
                    Utf8Case{"byteFF", "\xFF", false},
                    Utf8Case{"continuationMissing",
                             "\xE3\x81"
                             "a",
                             false}),
    vezel4::testing_support::CaseName{});

TEST(Utf8Truncation, CutsOnlyAtCharacterBoundaries) {
  EXPECT_EQ(truncateUtf8("abc", 5), "abc");
  EXPECT_EQ(truncateUtf8("abc", 2), "ab");
  EXPECT_EQ(truncateUtf8("a\xC3\xA9", 2), "a");          // would split é
  EXPECT_EQ(truncateUtf8("a\xF0\x9F\x98\x80", 4), "a");  // would split an emoji
  EXPECT_EQ(truncateUtf8("a\xF0\x9F\x98\x80"
                         "b",
                         5),
            "a\xF0\x9F\x98\x80");
  EXPECT_EQ(truncateUtf8("\xA9\xA9\xA9\xA9\xA9", 3), "\xA9\xA9\xA9");  // not UTF-8: plain cut
}

}  // namespace
}  // namespace vezel4::codec
