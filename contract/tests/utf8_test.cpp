// The UTF-8 reader: which code point starts where and how many bytes it takes. (Which texts are
// well-formed is tested through codec::isValidUtf8, which is this reader.)
#include "contract/utf8.h"
#include "test_support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vezel4::contract {
namespace {

using testing_support::CaseName;

struct DecodeCase {
  std::string name;
  std::string text;
  // A byte offset into the text, not a count of code points.
  std::size_t at;
  std::optional<Utf8CodePoint> expected;
};

class DecodeUtf8 : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8, ReadsOneCodePoint) {
  const DecodeCase& c = GetParam();
  const std::optional<Utf8CodePoint> decoded = decodeUtf8At(c.text, c.at);
  // Fatal on a mismatch, so that past the early return below both optionals hold a value and can
  // be dereferenced.
  ASSERT_EQ(decoded.has_value(), c.expected.has_value());
  if (!decoded) return;
  EXPECT_EQ(decoded->value, c.expected->value);
  EXPECT_EQ(decoded->size, c.expected->size);
}

// The offset may land inside a character: at 1, "\xC3\xA9" starts with a continuation byte and
// gives nothing. The overlong case spells U+002F in three bytes where one is enough, and the
// surrogate case spells U+D800; both have the bit pattern of a three-byte sequence but are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeUtf8,
    testing::Values(DecodeCase{"ascii", "A", 0, Utf8CodePoint{U'A', 1}},
                    DecodeCase{"nul", std::string(1, '\0'), 0, Utf8CodePoint{0, 1}},
                    DecodeCase{"twoBytes", "x\xC3\xA9", 1, Utf8CodePoint{0xE9, 2}},
                    DecodeCase{"threeBytes", "\xE6\xBC\xA2", 0, Utf8CodePoint{0x6F22, 3}},
                    DecodeCase{"fourBytes", "\xF0\xA0\x80\x8B", 0, Utf8CodePoint{0x2000B, 4}},
                    DecodeCase{"largest", "\xF4\x8F\xBF\xBF", 0, Utf8CodePoint{0x10FFFF, 4}},
                    DecodeCase{"cutShortByTheEnd", "a\xE6\xBC", 1, std::nullopt},
                    DecodeCase{"continuationByte", "\xC3\xA9", 1, std::nullopt},
                    DecodeCase{"overlong", "\xE0\x80\xAF", 0, std::nullopt},
                    DecodeCase{"surrogate", "\xED\xA0\x80", 0, std::nullopt}),
    CaseName{});

TEST(ForEachUtf8CodePoint, VisitsUpToTheFault) {
  std::vector<char32_t> seen;
  const auto keep = [&](char32_t c) { seen.push_back(c); };
  EXPECT_TRUE(forEachUtf8CodePoint("a\xC3\xA9\xF0\xA0\x80\x8B", keep));
  EXPECT_EQ(seen, (std::vector<char32_t>{U'a', 0xE9, 0x2000B}));
  // The lambda appends to this same vector, so the first text's code points must go before the
  // second run.
  seen.clear();
  // The literal is split because a hexadecimal escape takes every hex digit that follows: unsplit,
  // the "c" would become part of the escape.
  EXPECT_FALSE(
      forEachUtf8CodePoint("ab\xFF"
                           "c",
                           keep));
  // Code points before the fault have already been handed over when the call returns false, and
  // the "c" after it is not visited.
  EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'b'}));
}

}  // namespace
}  // namespace vezel4::contract
