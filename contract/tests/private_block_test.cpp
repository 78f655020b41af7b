// The private block's grammar, as both sides read and write it: a block reads back line by line
// as it was written, what its lines cannot carry is refused, its lines are told from others, and
// its place is right after the header comments of DSC PostScript.
#include "contract/private_block.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vezel4::contract {
namespace {

using namespace std::string_literals;
using Kind = PrivateLine::Kind;

const std::string kPasswordText(288, '3');  // the length and alphabet of a real password text
constexpr std::string_view kSecureKey = "local.orvane.printers.vezel4.secureKey";

// The lines of `text`, each without its LF.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, text.size()) << "the last line has no LF";
  return result;
}

TEST(PrivateBlock, ReadsBackLineByLineAsItWasWritten) {
  const PrivateValues values = {{std::string{kSecureKey}, kPasswordText},
                                {"local.orvane.printers.vezel4.userKey", kPasswordText},
                                {"local.orvane.printers.vezel4.sectionKey", ""}};
  const auto block = privateBlock("0123abcd", values);
  ASSERT_TRUE(block);
  const std::vector<std::string> written = lines(*block);
  ASSERT_EQ(written.size(), 5U);
  const PrivateLine begin = readPrivateLine(written[0]);
  EXPECT_EQ(begin.kind, Kind::kBegin);
  EXPECT_EQ(begin.first, "0123abcd");
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_LE(written[i + 1].size() + 1, kMaxPrivateLine);
    const PrivateLine value = readPrivateLine(written[i + 1]);
    EXPECT_EQ(value.kind, Kind::kValue) << written[i + 1];
    EXPECT_EQ(value.first, values[i].first);
    EXPECT_EQ(value.second, values[i].second);
  }
  EXPECT_EQ(readPrivateLine(written[4]).kind, Kind::kEnd);
  EXPECT_EQ(lines(*privateBlock("t", {})).size(), 2U);  // a block may hold no value
}

TEST(PrivateBlock, RefusesWhatItsLinesCannotCarry) {
  const std::string longest(kMaxPrivateLine - kPrivateLinePrefix.size() - 3, 'a');  // "k=" + LF
  EXPECT_TRUE(privateBlock("t", {{"k", longest}}).has_value());
  const std::vector<std::pair<std::string, PrivateValues>> refused = {
      {"", {}},                       // no token
      {"a b", {}},                    // a blank in the token
      {"t", {{"", "v"}}},             // no key
      {"t", {{"k=x", "v"}}},          // "=" in a key
      {"t", {{"k", "two words"}}},    // a blank in a value
      {"t", {{"k", "line\nend"}}},    // a line end in a value
      {"t", {{"k", "caf\xC3\xA9"}}},  // not ASCII
      {"t", {{"k", longest + 'a'}}},  // a line one byte too long
      {std::string(kMaxPrivateLine, 't'), {}},
  };
  for (const auto& [token, values] : refused) {
    EXPECT_FALSE(privateBlock(token, values).has_value())
        << token << ' ' << (values.empty() ? "" : values[0].second);
  }
}

TEST(PrivateBlock, TellsItsLinesFromOthers) {
  const std::string prefix{kPrivateLinePrefix};
  struct Case {
    std::string text;
    Kind kind;
    std::string first, second;
  };
  const std::vector<Case> cases = {
      {"%%Title: (report)", Kind::kNone, "", ""},
      {"%Vezel4Private: end", Kind::kNone, "", ""},  // one percent sign: not ours
      {prefix + "begin 9f", Kind::kBegin, "9f", ""},
      {prefix + "k=a=b", Kind::kValue, "k", "a=b"},
      {prefix + "k=", Kind::kValue, "k", ""},
      {prefix + "end", Kind::kEnd, "", ""},
      {prefix + "end ", Kind::kInvalid, "", ""},
      {prefix + "begin ", Kind::kInvalid, "", ""},
      {prefix + "begin a b", Kind::kInvalid, "", ""},
      {prefix + "=v", Kind::kInvalid, "", ""},
      {prefix + "k v", Kind::kInvalid, "", ""},
      {prefix + "k=\x01", Kind::kInvalid, "", ""},
  };
  for (const Case& c : cases) {
    const PrivateLine line = readPrivateLine(c.text);
    EXPECT_EQ(line.kind, c.kind) << c.text;
    EXPECT_EQ(line.first, c.first) << c.text;
    EXPECT_EQ(line.second, c.second) << c.text;
  }
}

TEST(PrivateLineLength, EndsLinesAsTheFilterReadsThem) {
  struct Case {
    std::string text;
    bool more;
    std::optional<std::size_t> length;
  };
  const std::vector<Case> cases = {
      {"ab\ncd", false, 3},
      {"ab\r\ncd", false, 4},
      {"ab\rcd", false, 3},
      {"ab\r", false, 3},
      {"ab\r", true, std::nullopt},  // an LF may still come
      {"abcd", true, std::nullopt},
      {std::string(kMaxPrivateLine - 1, 'a') + '\n', false, kMaxPrivateLine},
      {std::string(kMaxPrivateLine, 'a') + '\n', false, std::nullopt},
      {std::string(kMaxPrivateLine - 2, 'a') + "\r\n", false, kMaxPrivateLine},
      {std::string(kMaxPrivateLine - 1, 'a') + "\r\n", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(privateLineLength(c.text, c.more), c.length) << c.text.substr(0, 8);
  }
}

TEST(PrivateBlockPlace, FollowsTheHeaderCommentsOfDscPostScriptOnly) {
  const std::string first = "%!PS-Adobe-3.0\n";
  const std::string longComment = "%%Title: (" + std::string(kMaxPrivateHeaderWritten, 't') + ")\n";
  struct Case {
    std::string head;
    std::optional<std::size_t> offset;
    bool addEndComments = false;
    bool closeLine = false;
  };
  const std::vector<Case> cases = {
      {first + "%%Pages: 1\n%%EndComments\n%%Page: 1 1\n", 40},
      {first + "%Produced by a tool\r\n%%EndComments\r\nshowpage\r\n", 51},
      {first + "%%EndComments\n", 29},
      // Header comments that end without %%EndComments, at a line of PostScript or a blank line.
      {first + "%%Pages: 1\n/x 1 def\n", 26, true},
      {first + "%%Pages: 1\n\n%%EndComments\n", 26, true},
      {first + "%%Pages: 1\n", 26, true},
      // A last header line without a line end is closed before anything goes in after it.
      {first + "%%Pages: 1", 25, true, true},
      {first + "%%EndComments", 28, false, true},
      {"%!PS-Adobe-3.0", 14, true, true},
      {"%!PS-Adobe-3.0 " + std::string(kMaxPrivateLine, 'x'), std::nullopt},
      {"%!PS-Adobe-3.0 " + std::string(kMaxPrivateLine, 'x') + "\n%%EndComments\n", std::nullopt},
      {first + longComment + "%%EndComments\n", std::nullopt},
      {"%!PS\n%%EndComments\n", std::nullopt},
      {"%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", std::nullopt},
      {"\x1B%-12345X@PJL\n%!PS-Adobe-3.0\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto place = privateBlockPlace(c.head, false);
    ASSERT_EQ(place.has_value(), c.offset.has_value()) << c.head.substr(0, 24);
    if (!place) continue;
    EXPECT_EQ(place->offset, *c.offset) << c.head.substr(0, 24);
    EXPECT_EQ(place->addEndComments, c.addEndComments) << c.head.substr(0, 24);
    EXPECT_EQ(place->closeLine, c.closeLine) << c.head.substr(0, 24);
  }
  // Header comments that go on beyond the bytes read have no place yet.
  EXPECT_FALSE(privateBlockPlace(first + "%%Pages: 1\n", true));
  EXPECT_FALSE(privateBlockPlace(first + "%%Pages: 1", true));
}

TEST(HeadLine, TellsTheHeaderCommentsAndTheirEndFromWhatFollows) {
  EXPECT_EQ(headLine("%%Pages: 1"), HeadLine::kComment);
  EXPECT_EQ(headLine("%Produced by a tool"), HeadLine::kComment);
  EXPECT_EQ(headLine("%%EndComments"), HeadLine::kEndComments);
  EXPECT_EQ(headLine("%%EndCommentsAndMore"), HeadLine::kEndComments);  // as pstops reads it
  EXPECT_EQ(headLine("/x 1 def"), HeadLine::kOther);
  EXPECT_EQ(headLine(""), HeadLine::kOther);
  EXPECT_TRUE(isPrivateBlockLine("%%Vezel4Private: anything"));
  EXPECT_FALSE(isPrivateBlockLine("%Vezel4Private: end"));
  // Found at the start of a line only, whatever ends the line before.
  const std::string prefix{kPrivateLinePrefix};
  EXPECT_EQ(findPrivateBlockLine(prefix + "end\n"), 0U);
  const std::string quoted = "(" + prefix + ") show\n%%Page: 1\r";
  EXPECT_EQ(findPrivateBlockLine(quoted + prefix + "end"), quoted.size());
  EXPECT_EQ(findPrivateBlockLine("a\r\n" + prefix), 3U);
  EXPECT_EQ(findPrivateBlockLine("% " + prefix + "\n%%Vezel4Private:end\n"), std::string::npos);
}

}  // namespace
}  // namespace vezel4::contract
