/*
 * Checks UTF-8 validation against well-formed and malformed byte strings, then truncation to a
 * byte limit. Truncation is expected to drop a character that does not fit whole, and to cut
 * plainly when the bytes are not UTF-8.
 */
#include "codec/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vezel4::codec {
namespace {

using namespace std::string_literals;

struct Utf8Case {
  // A std::string rather than a C string, so that the case with an embedded NUL keeps all 7 bytes.
  std::string bytes;
  bool valid;
};

class Utf8Validation : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validation, AcceptsOnlyWellFormedText) {
  EXPECT_EQ(isValidUtf8(GetParam().bytes), GetParam().valid);
}

// The last literal is split before "a" because a hex escape would otherwise take that letter as
// another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Validation,
    testing::Values(Utf8Case{"", true}, Utf8Case{"abc\0def"s, true}, Utf8Case{"\xC3\xA9", true},
                    Utf8Case{"\xE3\x81\x82", true}, Utf8Case{"\xF0\x9F\x98\x80", true},
                    Utf8Case{"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
                    Utf8Case{"\xC3", false},              // cut short
                    Utf8Case{"\xA9", false},              // stray continuation
                    Utf8Case{"\xC0\xAF", false},          // overlong "/"
                    Utf8Case{"\xE0\x80\xAF", false},      // overlong
                    Utf8Case{"\xED\xA0\x80", false},      // surrogate
                    Utf8Case{"\xF4\x90\x80\x80", false},  // above U+10FFFF
                    Utf8Case{"\xFF", false}, Utf8Case{"\xE3\x81" "a", false}));

// The limit counts bytes: "a" plus a four-byte emoji needs 5, so a limit of 4 leaves only "a".
TEST(Utf8Truncation, CutsOnlyAtCharacterBoundaries) {
  EXPECT_EQ(truncateUtf8("abc", 5), "abc");
  EXPECT_EQ(truncateUtf8("abc", 2), "ab");
  EXPECT_EQ(truncateUtf8("a\xC3\xA9", 2), "a");                 // would split é
  EXPECT_EQ(truncateUtf8("a\xF0\x9F\x98\x80", 4), "a");         // would split an emoji
  EXPECT_EQ(truncateUtf8("a\xF0\x9F\x98\x80" "b", 5), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(truncateUtf8("\xA9\xA9\xA9\xA9\xA9", 3), "\xA9\xA9\xA9");  // not UTF-8: plain cut
}

}  // namespace
}  // namespace vezel4::codec
