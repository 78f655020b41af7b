#include "filter/input_stream.h"
#include "test_support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vezel4::filter {
namespace {

using testing_support::CaseName;
using namespace std::string_literals;

// Every piece psgets returns for `input`, read through a source that delivers `chunk` bytes per
// read into blocks of `block` bytes. Checks the NUL after every piece.
std::vector<std::string> pieces(const std::string& input, std::size_t chunk, std::size_t block,
                                std::size_t bufferSize = kLineBufferSize) {
  MemorySource source{input, chunk};
  InputStream stream{source, block};
  std::vector<std::string> result;
  // The filler is not NUL, so a missing terminator shows up instead of passing on a zeroed buffer.
  std::vector<char> line(bufferSize, '#');
  while (const auto stored = psgets(line, stream)) {
    EXPECT_EQ(line[*stored], '\0') << "piece " << result.size() << " is not terminated";
    // The stored count sets the length, because a piece may itself contain NUL bytes.
    result.emplace_back(line.data(), *stored);
  }
  return result;
}

struct PsgetsCase {
  const char* name;
  std::string input;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument lookup and prints the case name instead of thousands of input
// bytes.
void PrintTo(const PsgetsCase& c, std::ostream* os) { *os << c.name; }

const std::string x1021(1021, 'x');
const std::string x1022(1022, 'x');
const std::string x1023(1023, 'x');

const PsgetsCase kCases[] = {
    {"Empty", "", {}},
    {"LfEnds", "a\nb\n", {"a\n", "b\n"}},
    {"CrEnds", "a\rb\r", {"a\r", "b\r"}},
    {"CrLfEnds", "a\r\nb\r\n", {"a\r\n", "b\r\n"}},
    {"MixedEnds", "\r\r\n\n\n\r", {"\r", "\r\n", "\n", "\n", "\r"}},
    {"LfCrIsTwoLines", "a\n\rb", {"a\n", "\r", "b"}},
    {"LastLineUnterminated", "a\nbc", {"a\n", "bc"}},
    {"CrAtEndOfInput", "ab\r", {"ab\r"}},
    {"NulBytesAreStored", "a\0b\n\0\n"s, {"a\0b\n"s, "\0\n"s}},
    {"Exactly1023", x1023, {x1023}},
    {"LongLineIsCut",
     std::string(2500, 'y'),
     {std::string(1023, 'y'), std::string(1023, 'y'), std::string(454, 'y')}},
    {"LfAfter1023Bytes", x1023 + "\n", {x1023, "\n"}},
    {"LfFits", x1022 + "\n", {x1022 + "\n"}},
    {"CrLfFits", x1021 + "\r\n", {x1021 + "\r\n"}},
    {"LfAfterFullCrIsPushedBack", x1022 + "\r\nz", {x1022 + "\r", "\n", "z"}},
    {"CrAfter1023Bytes", x1023 + "\r\n", {x1023, "\r\n"}},
};

class Psgets : public testing::TestWithParam<PsgetsCase> {};

TEST_P(Psgets, SplitsLikeTheFilterLineReader) {
  const auto& c = GetParam();
  // Line ends and piece limits must not depend on how the input arrives.
  for (const std::size_t chunk : {0UL, 1UL, 2UL, 7UL, 1022UL, 1024UL}) {
    for (const std::size_t block : {1UL, 3UL, 1023UL, InputStream::kBlockSize}) {
      EXPECT_EQ(pieces(c.input, chunk, block), c.expected)
          << "chunk " << chunk << " block " << block;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Psgets, testing::ValuesIn(kCases), CaseName{});

// With 4 bytes, "abcde\r\n" gives three at a time: "abc", then "de\r", which leaves no room for
// the LF, then "\n".
TEST(Psgets, SmallBufferHoldsOneByteLessThanItsSize) {
  EXPECT_EQ(pieces("abcde\r\n", 0, 64, 4), (std::vector<std::string>{"abc", "de\r", "\n"}));
  EXPECT_EQ(pieces("ab\r\n", 0, 64, 3), (std::vector<std::string>{"ab", "\r\n"}));
  EXPECT_EQ(pieces("a\r\n", 0, 64, 3), (std::vector<std::string>{"a\r", "\n"}));
}

}  // namespace
}  // namespace vezel4::filter
