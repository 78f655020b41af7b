#include "codec/private_values.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vezel4::codec {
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
  EXPECT_TRUE(privateBlock("t", {{"k", longest}}));
  const std::vector<std::pair<std::string, PrivateValues>> refused = {
      {"", {}},                              // no token
      {"a b", {}},                           // a blank in the token
      {"t", {{"", "v"}}},                    // no key
      {"t", {{"k=x", "v"}}},                 // "=" in a key
      {"t", {{"k", "two words"}}},           // a blank in a value
      {"t", {{"k", "line\nend"}}},           // a line end in a value
      {"t", {{"k", "caf\xC3\xA9"}}},         // not ASCII
      {"t", {{"k", longest + 'a'}}},         // a line one byte too long
      {std::string(kMaxPrivateLine, 't'), {}},
  };
  for (const auto& [token, values] : refused) {
    EXPECT_FALSE(privateBlock(token, values)) << token << ' ' << (values.empty() ? "" : values[0].second);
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

TEST(PrivateToken, IsFreshHexForEachJob) {
  const auto first = newPrivateToken();
  const auto second = newPrivateToken();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 2 * kPrivateTokenBytes);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos) << *first;
  EXPECT_NE(*first, *second);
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
  const std::string longComment = "%%Title: (" + std::string(kMaxPrivateHeader / 2, 't') + ")\n";
  struct Case {
    std::string head;
    DocumentKind kind;
    std::optional<std::size_t> offset;
    bool addEndComments = false;
  };
  const std::vector<Case> cases = {
      {first + "%%Pages: 1\n%%EndComments\n%%Page: 1 1\n", DocumentKind::kDscPostScript, 40},
      {first + "%Produced by a tool\r\n%%EndComments\r\nshowpage\r\n", DocumentKind::kDscPostScript,
       51},
      {first + "%%EndComments\n", DocumentKind::kDscPostScript, 29},
      // Header comments that end without %%EndComments, at a line of PostScript or a blank line.
      {first + "%%Pages: 1\n/x 1 def\n", DocumentKind::kDscPostScript, 26, true},
      {first + "%%Pages: 1\n\n%%EndComments\n", DocumentKind::kDscPostScript, 26, true},
      {first + "%%Pages: 1\n", DocumentKind::kDscPostScript, 26, true},
      {first + "%%Pages: 1", DocumentKind::kDscPostScript, 25, true},
      {"%!PS-Adobe-3.0", DocumentKind::kDscPostScript, std::nullopt},
      {"%!PS-Adobe-3.0 " + std::string(kMaxPrivateLine, 'x') + "\n%%EndComments\n",
       DocumentKind::kDscPostScript, std::nullopt},
      {first + longComment + "%%EndComments\n", DocumentKind::kDscPostScript, std::nullopt},
      {"%!PS\n%%EndComments\n", DocumentKind::kPostScript, std::nullopt},
      {"%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", DocumentKind::kPdf, std::nullopt},
      {"\x1B%-12345X@PJL\n%!PS-Adobe-3.0\n", DocumentKind::kOther, std::nullopt},
      {"", DocumentKind::kOther, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(documentKind(c.head), c.kind) << c.head.substr(0, 24);
    const auto place = privateBlockPlace(c.head, false);
    ASSERT_EQ(place.has_value(), c.offset.has_value()) << c.head.substr(0, 24);
    if (!place) continue;
    EXPECT_EQ(place->offset, *c.offset) << c.head.substr(0, 24);
    EXPECT_EQ(place->addEndComments, c.addEndComments) << c.head.substr(0, 24);
  }
  // Header comments that go on beyond the bytes read have no place yet.
  EXPECT_FALSE(privateBlockPlace(first + "%%Pages: 1\n", true));
}

// A temporary file holding `bytes`, read from its start.
struct TemporaryDocument {
  explicit TemporaryDocument(const std::string& bytes) : file(std::tmpfile(), &std::fclose) {
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::fflush(file.get());
    std::rewind(file.get());
  }
  [[nodiscard]] int fd() const { return fileno(file.get()); }
  std::unique_ptr<FILE, decltype(&std::fclose)> file;
};

struct Copied {
  CopyResult result;
  std::string bytes;
};

Copied copy(const std::string& document, std::string_view block, std::size_t acceptBytes = SIZE_MAX) {
  const TemporaryDocument source{document};
  Copied copied;
  copied.result = copyDocument(source.fd(), block, [&](std::span<const char> bytes) {
    if (copied.bytes.size() + bytes.size() > acceptBytes) return false;
    copied.bytes.append(bytes.data(), bytes.size());
    return true;
  });
  return copied;
}

TEST(CopyDocument, PutsTheBlockAfterTheHeaderCommentsAndCopiesTheRestWhole) {
  std::string body;
  for (int i = 0; body.size() < 200'000; ++i) body += "%%Page: " + std::to_string(i) + "\nshowpage\n";
  const std::string block = *privateBlock("t", {{std::string{kSecureKey}, kPasswordText}});
  for (const std::string& header : {"%!PS-Adobe-3.0\n%%EndComments\n"s, "%!PS-Adobe-3.0\r\n%%EndComments\r\n"s}) {
    const Copied copied = copy(header + body, block);
    EXPECT_EQ(copied.result.status, CopyResult::Status::kDone);
    EXPECT_EQ(copied.bytes, header + block + body);
  }
  const Copied ended = copy("%!PS-Adobe-3.0\n%%Pages: 1\n" + body.substr(12), block);
  EXPECT_EQ(ended.bytes, "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n" + block + body.substr(12))
      << "header comments that end without their end line get one";
  // Without a block, any document is copied as it is.
  const std::string pdf = "%PDF-1.4\n" + body;
  const Copied plain = copy(pdf, "");
  EXPECT_EQ(plain.result.status, CopyResult::Status::kDone);
  EXPECT_EQ(plain.bytes, pdf);
  EXPECT_EQ(copy("", "").bytes, "");
}

TEST(CopyDocument, WritesNothingOfADocumentWithoutAPlaceForTheBlock) {
  for (const std::string& document : {"%PDF-1.4\n%%EOF\n"s, "%!PS\nshowpage\n"s, "%!PS-Adobe-3.0"s, ""s}) {
    const Copied copied = copy(document, "%%Vezel4Private: end\n");
    EXPECT_EQ(copied.result.status, CopyResult::Status::kNoPlace) << document;
    EXPECT_EQ(copied.bytes, "");
  }
}

TEST(ExamineDocument, ReadsTheHeadWithoutMovingTheOffset) {
  const TemporaryDocument document{"%!PS-Adobe-3.0\n%%EndComments\nshowpage\n"};
  const DocumentHead head = examineDocument(document.fd());
  EXPECT_EQ(head.kind, DocumentKind::kDscPostScript);
  EXPECT_TRUE(head.takesBlock);
  EXPECT_EQ(::lseek(document.fd(), 0, SEEK_CUR), 0);
  EXPECT_FALSE(examineDocument(TemporaryDocument{"%PDF-1.4\n"}.fd()).takesBlock);
  EXPECT_EQ(examineDocument(-1).error, EBADF);
}

TEST(CopyDocument, StopsWhereTheWriterOrTheReaderFails) {
  const std::string document = "%!PS-Adobe-3.0\n%%EndComments\n" + std::string(100'000, 'x');
  EXPECT_EQ(copy(document, "", 70'000).result.status, CopyResult::Status::kWriteFailed);
  EXPECT_EQ(copy(document, "%%Vezel4Private: end\n", 20).result.status,
            CopyResult::Status::kWriteFailed);
  const CopyResult unreadable = copyDocument(-1, "", [](std::span<const char>) { return true; });
  EXPECT_EQ(unreadable.status, CopyResult::Status::kReadFailed);
  EXPECT_EQ(unreadable.error, EBADF);
}

}  // namespace
}  // namespace vezel4::codec
