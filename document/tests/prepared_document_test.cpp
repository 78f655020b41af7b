// The prepared document: which documents each tool takes and with what message it refuses the
// others, the block put in after the header comments and the rest copied whole, a PDF turned into
// PostScript for vezel4-print, failures of the reader and of the writer, and fresh tokens.
#include "document/prepared_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contract/private_block.h"
#include "test_support/case_name.h"

namespace vezel4::document {
namespace {

using namespace std::string_literals;

// The block that the tests insert and look for: token "t" and one value of 288 characters.
const std::string kBlock = *contract::privateBlock(
    "t", {{"local.orvane.printers.vezel4.secureKey", std::string(288, '3')}});

// A file of the test's own, removed with the object.
class TemporaryFile {
 public:
  // The path is built from the process id and `name`, so two objects alive at once with the same
  // name would share one file; the tests keep one at a time. The stream is a temporary that closes
  // at the end of its statement, so the bytes are in the file before a test opens it.
  explicit TemporaryFile(const std::string& bytes, const std::string& name = "document") {
    path_ = (std::filesystem::temp_directory_path() /
             ("vezel4-document-" + std::to_string(::getpid()) + "-" + name))
                .string();
    std::ofstream{path_, std::ios::binary} << bytes;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() { std::filesystem::remove(path_); }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
};

// The outcome of a write together with the bytes the writer had accepted by then, so a test can
// check both.
struct Written {
  Expected<void, WriteFailure> result;
  std::string bytes;
};

// Collects a document's output in memory. A chunk that would take the total past `acceptBytes` is
// refused whole, which stands for a writer that fails at that point; the default limit accepts
// everything.
Written writeOut(const PreparedDocument& document, std::string_view block,
                 std::size_t acceptBytes = SIZE_MAX) {
  Written written;
  written.result = document.write(block, [&](std::span<const char> bytes) {
    if (written.bytes.size() + bytes.size() > acceptBytes) return false;
    written.bytes.append(bytes.data(), bytes.size());
    return true;
  });
  return written;
}

// Opens `document` for kPrepare and writes it out with `block`. A refusal is recorded as a test
// failure and returns early, since there is then no document to dereference. The output is
// collected before the temporary file is removed.
Written prepared(const std::string& document, std::string_view block) {
  const TemporaryFile file{document};
  Expected<PreparedDocument, Refusal> opened =
      PreparedDocument::open(file.path(), Purpose::kPrepare);
  EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
  if (!opened) return {};
  return writeOut(*opened, block);
}

TEST(PreparedDocument, PutsTheBlockAfterTheHeaderCommentsAndCopiesTheRestWhole) {
  // More than 200,000 bytes, over three times the 65536-byte buffer of write(), so the copy has to
  // go on through several reads after the one that holds the header.
  std::string body;
  for (int i = 0; body.size() < 200'000; ++i)
    body += "%%Page: " + std::to_string(i) + "\nshowpage\n";
  // Both line endings are tried: the block goes in behind the whole end line, including its
  // "\r\n", and the header's own bytes stay as they were.
  for (const std::string& header :
       {"%!PS-Adobe-3.0\n%%EndComments\n"s, "%!PS-Adobe-3.0\r\n%%EndComments\r\n"s}) {
    const Written written = prepared(header + body, kBlock);
    EXPECT_TRUE(written.result);
    EXPECT_EQ(written.bytes, header + kBlock + body);
  }
  // The body starts with the 10 bytes "%%Page: 0\n", so cutting 12 leaves "owpage\n" as its first
  // line. That line is no comment and ends the header, which has no %%EndComments of its own.
  const Written ended = prepared("%!PS-Adobe-3.0\n%%Pages: 1\n" + body.substr(12), kBlock);
  EXPECT_EQ(ended.bytes, "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n" + kBlock + body.substr(12))
      << "header comments that end without their end line get one";
}

// A document that ends in a header line without a line end: the line is closed, so that neither
// the end line nor the block is joined to it (the filter would find no block after "%%T%%End…",
// and pstops would log the block as header comments after "%%EndComments%%EndComments").
TEST(PreparedDocument, ClosesALastHeaderLineWithoutALineEnd) {
  // The first and last cases need both a line end and an end line; the two in the middle already
  // have %%EndComments and get only the line end. The added line end is a plain "\n" even where
  // the document uses "\r\n".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%!PS-Adobe-3.0\n%%Title: (t)", "%!PS-Adobe-3.0\n%%Title: (t)\n%%EndComments\n" + kBlock},
      {"%!PS-Adobe-3.0\n%%EndComments", "%!PS-Adobe-3.0\n%%EndComments\n" + kBlock},
      {"%!PS-Adobe-3.0\r\n%%EndComments", "%!PS-Adobe-3.0\r\n%%EndComments\n" + kBlock},
      {"%!PS-Adobe-3.0", "%!PS-Adobe-3.0\n%%EndComments\n" + kBlock},
  };
  for (const auto& [document, expected] : cases) {
    // open() looks for a place before it considers what else the purpose demands, so both purposes
    // must give the same bytes.
    for (const Purpose purpose : {Purpose::kPrepare, Purpose::kPrint}) {
      const TemporaryFile file{document};
      Expected<PreparedDocument, Refusal> opened = PreparedDocument::open(file.path(), purpose);
      ASSERT_TRUE(opened) << opened.error().message;
      const Written written = writeOut(*opened, kBlock);
      EXPECT_TRUE(written.result);
      EXPECT_EQ(written.bytes, expected);
    }
  }
}

// A document that holds a line of a private block anywhere the filter looks (its first 64 KiB)
// was prepared already, or had one pasted in: both tools refuse it, whatever else it is.
TEST(PreparedDocument, RefusesADocumentThatCarriesABlockAlready) {
  const std::string header = "%!PS-Adobe-3.0\n%%EndComments\n";
  const std::string line =
      std::string{contract::kPrivateLinePrefix} + "local.orvane.printers.vezel4.secureKey=3\n";
  const std::string filler = "%" + std::string(100, 'x') + "\n";
  // Filled to exactly 65536 bytes: the header is 29 bytes, 642 filler lines of 102 bytes bring it
  // to 65513, and the last line adds 22 letters and a line end. The cases below depend on this
  // exact length to place a block line on either side of the limit.
  std::string nearEnd = header;
  while (nearEnd.size() + filler.size() < contract::kMaxPrivateHeader) nearEnd += filler;
  nearEnd += std::string(contract::kMaxPrivateHeader - 1 - nearEnd.size(), 'y') + "\n";
  // The fourth case keeps 65530 bytes and adds "\r", so its block line begins at offset 65531 and
  // runs past the limit; it is found because examine() reads one prefix length more than 65536
  // bytes. The PDF shows that the check for a block comes before the one for the kind: with kPrint
  // it is refused, not converted.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"prepared", header + kBlock + "showpage\n"},
      {"among the header comments", "%!PS-Adobe-3.0\n" + kBlock + "%%EndComments\nshowpage\n"},
      {"a line of a block further on", header + "%%Page: 1 1\r" + line + "showpage\n"},
      {"a line that begins 5 bytes before 64 KiB",
       nearEnd.substr(0, nearEnd.size() - 6) + "\r" + line},
      {"a PDF", "%PDF-1.4\n" + line},
  };
  for (const auto& [what, document] : cases) {
    for (const Purpose purpose : {Purpose::kPrepare, Purpose::kPrint}) {
      const TemporaryFile file{document};
      const Expected<PreparedDocument, Refusal> opened =
          PreparedDocument::open(file.path(), purpose);
      ASSERT_FALSE(opened) << what;
      EXPECT_EQ(opened.error().kind, Refusal::Kind::kCarriesBlock) << what;
      // The message is spelled out, numbers included, so a change to the prefix or to the size of
      // the searched head shows up here.
      EXPECT_EQ(opened.error().message,
                file.path() +
                    " already carries a private block (a line beginning "
                    "\"%%Vezel4Private:\" within its first 65536 bytes): use the "
                    "document it was prepared from");
    }
  }
  // Text that only quotes the prefix, and a block line that begins past the first 64 KiB, are the
  // document's own.
  for (const std::string& document : {header + "(" + line + ") show\n", nearEnd + line}) {
    // In the first document "(" stands before the prefix, so no line begins with it. In the second
    // the block line begins at offset 65536, the first offset that no longer counts.
    const TemporaryFile file{document};
    EXPECT_TRUE(PreparedDocument::open(file.path(), Purpose::kPrepare)) << document.substr(0, 40);
  }
}

TEST(PreparedDocument, SendsADocumentWithoutPasswordsAsItIs) {
  // With 100,009 bytes it needs more than one read, and as a PDF it would be refused for kPrepare;
  // kAsItIs returns before the head is examined. The empty file checks that a document without any
  // bytes is sent too.
  const std::string pdf = "%PDF-1.4\n" + std::string(100'000, 'x');
  for (const std::string& bytes : {pdf, ""s}) {
    const TemporaryFile file{bytes};
    const Expected<PreparedDocument, Refusal> opened =
        PreparedDocument::open(file.path(), Purpose::kAsItIs);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->format(), "");
    // An empty block makes write() skip the search for a place, which neither of these documents
    // would have.
    const Written written = writeOut(*opened, "");
    EXPECT_TRUE(written.result);
    EXPECT_EQ(written.bytes, bytes);
  }
}

// One document, the purpose it is opened for and the refusal expected. The path is left out of
// `message` because it holds the process id and differs from run to run.
struct RefusalCase {
  std::string name;
  std::string bytes;
  Purpose purpose;
  std::string message;  // after the document's path
};

// googletest finds this overload by the argument's type and prints the name instead of the
// members, one of which can hold 40,000 characters.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refused : public testing::TestWithParam<RefusalCase> {};

// Each case must end in kNoPlace, so the message is what tells the reasons apart.
TEST_P(Refused, SaysWhyInTheToolsOwnWords) {
  const TemporaryFile file{GetParam().bytes};
  const Expected<PreparedDocument, Refusal> opened =
      PreparedDocument::open(file.path(), GetParam().purpose);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, Refusal::Kind::kNoPlace);
  EXPECT_EQ(opened.error().message, file.path() + GetParam().message);
}

// These texts are written out again instead of shared with the code, so a change of wording there
// fails here.
const std::string kPrivately =
    ": the job's passwords cannot travel in it privately, and are never sent as job options";
const std::string kTooLong =
    " has a first line longer than 1023 bytes, or header comments longer than 32768";
const std::string kNotDsc =
    " is not PostScript with DSC comments (its first line does not begin \"%!PS-Adobe-\"): CUPS "
    "would not hand the "
    "passwords to the filter";

// The same "%!PS" document appears for both purposes, since only kPrint adds that the passwords
// cannot travel privately. The long title of 40,000 characters exceeds the 32768 bytes allowed for
// header comments, and the first line of 1115 bytes exceeds the 1023 allowed for a line. The empty
// document counts as kOther, which kPrepare refuses with the same words as PostScript without DSC
// comments.
INSTANTIATE_TEST_SUITE_P(
    Documents, Refused,
    testing::Values(
        RefusalCase{
            "printPostScriptWithoutDsc", "%!PS\nshowpage\n", Purpose::kPrint,
            " is PostScript without DSC comments (its first line does not begin \"%!PS-Adobe-\")" +
                kPrivately},
        RefusalCase{"printOther", "\x1B%-12345X@PJL\n", Purpose::kPrint,
                    " is neither PostScript nor PDF" + kPrivately},
        RefusalCase{"printLongHeader",
                    "%!PS-Adobe-3.0\n%%Title: (" + std::string(40'000, 't') + ")\n%%EndComments\n",
                    Purpose::kPrint, kTooLong + kPrivately},
        RefusalCase{"prepareLongFirstLine",
                    "%!PS-Adobe-3.0 " + std::string(1100, 'x') + "\n%%EndComments\n",
                    Purpose::kPrepare, kTooLong},
        RefusalCase{"preparePostScriptWithoutDsc", "%!PS\nshowpage\n", Purpose::kPrepare, kNotDsc},
        RefusalCase{"prepareOther", "", Purpose::kPrepare, kNotDsc}),
    testing_support::CaseName{});

// Only kPrepare refuses a PDF this way; kPrint converts it. The path appears twice, the second
// time inside the command, so the user can copy it.
TEST(PreparedDocument, RefusesAPdfForPrepareWithTheCommandThatTurnsIt) {
  const TemporaryFile file{"%PDF-1.4\n%%EOF\n"};
  const Expected<PreparedDocument, Refusal> opened =
      PreparedDocument::open(file.path(), Purpose::kPrepare);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message, file.path() +
                                        " is PDF: turn it into PostScript first (pdftops -level3 "
                                        "-origpagesizes " +
                                        file.path() + " FILE.ps) and prepare that");
}

// The smallest PDF of one empty page that pdftops reads.
std::string onePagePdf() {
  // An object's number is its position here plus one, and the references such as "2 0 R" rely on
  // that; a new object goes at the end or the references must change.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is where the object begins; the first is 9, the
    // length of the "%PDF-1.4" line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The table counts one entry more than there are objects, because entry 0 is the head of the
  // free list.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    // An entry has a fixed length of 20 bytes: offset 9 becomes "0000000009 00000 n" with a space
    // and a line end after it. Without that space the entries would be one byte short.
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

TEST(PreparedDocument, PrintsAPdfAsThePostScriptOfPdftopsWithTheBlockInIt) {
  // This test runs the real pdftops, so it fails where that program is not in PATH.
  const TemporaryFile file{onePagePdf(), "document.pdf"};
  const Expected<PreparedDocument, Refusal> opened =
      PreparedDocument::open(file.path(), Purpose::kPrint);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(opened->format(), "application/postscript");
  const Written written = writeOut(*opened, kBlock);
  ASSERT_TRUE(written.result);
  ASSERT_TRUE(written.bytes.starts_with("%!PS-Adobe-")) << written.bytes.substr(0, 40);
  // The text of pdftops differs between its versions, so only the parts that matter are checked:
  // the block stands directly behind the end line of the header comments, and the page content is
  // still there.
  const std::size_t block = written.bytes.find(kBlock);
  ASSERT_NE(block, std::string::npos);
  EXPECT_TRUE(written.bytes.substr(0, block).ends_with("%%EndComments\n"));
  EXPECT_NE(written.bytes.find("showpage"), std::string::npos);
}

// The system's own reason must be in the message, after the path.
TEST(PreparedDocument, RefusesAFileThatCannotBeOpened) {
  const Expected<PreparedDocument, Refusal> opened =
      PreparedDocument::open("/nonexistent/doc.ps", Purpose::kPrepare);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, Refusal::Kind::kCannotOpen);
  EXPECT_EQ(opened.error().message, "cannot open /nonexistent/doc.ps: No such file or directory");
}

TEST(PreparedDocument, StopsWhereTheWriterFails) {
  // The file has 100,029 bytes. Without a block the first chunk of 65536 fits into 70,000 and the
  // second, of 34,493, does not, so the failure comes in the copying loop. With the block, the 29
  // bytes before its place already exceed 20, so the first of the three writes fails.
  const TemporaryFile file{"%!PS-Adobe-3.0\n%%EndComments\n" + std::string(100'000, 'x')};
  for (const auto& [block, accept] :
       {std::pair{std::string_view{}, 70'000U}, std::pair{std::string_view{kBlock}, 20U}}) {
    const Expected<PreparedDocument, Refusal> opened =
        PreparedDocument::open(file.path(), Purpose::kPrepare);
    ASSERT_TRUE(opened);
    const Written written = writeOut(*opened, block, accept);
    ASSERT_FALSE(written.result);
    EXPECT_EQ(written.result.error().kind, WriteFailure::Kind::kWriterFailed);
    // The empty message matters to runProgram: it takes an empty reason as the writer's failure
    // and returns the program's status instead.
    EXPECT_EQ(written.result.error().message, "");
  }
}

TEST(PreparedDocument, TellsTheKindOfADocumentByItsFirstBytes) {
  EXPECT_EQ(documentKind("%!PS-Adobe-3.0\n"), DocumentKind::kDscPostScript);
  EXPECT_EQ(documentKind("%!PS\n"), DocumentKind::kPostScript);
  EXPECT_EQ(documentKind("%PDF-1.4\n"), DocumentKind::kPdf);
  // Only the very first bytes decide: PostScript behind a printer job language line is kOther.
  EXPECT_EQ(documentKind("\x1B%-12345X@PJL\n%!PS-Adobe-3.0\n"), DocumentKind::kOther);
  EXPECT_EQ(documentKind(""), DocumentKind::kOther);
}

// Each random byte becomes two lowercase hex digits, hence the doubled length. Two tokens in a row
// must differ, as a token is meant for one job.
TEST(PrivateToken, IsFreshHexForEachJob) {
  const auto first = newPrivateToken();
  const auto second = newPrivateToken();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 2 * contract::kPrivateTokenBytes);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos) << *first;
  EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace vezel4::document
