/*
 * Runs the filter over small PostScript jobs and compares what it would send to the printer,
 * mostly against a second run that must print the same. A job's passwords can travel as job
 * options or in a block of lines inside its document, tied to the job by a token option. The
 * expected output comes from a run with the values as options, or from the same document without
 * block lines. Refused jobs are checked for status, error text and empty output instead. The
 * documents are put together from shared pieces (first line, header comments, block, body),
 * because where a block stands decides whether it counts.
 */
#include "filter/private_values.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "codec/encoding.h"
#include "contract/private_block.h"
#include "contract/job_options.h"
#include "filter_run.h"

namespace vezel4::filter {
namespace {

using namespace std::string_literals;
using filtertest::Result;

// Ends in a dot, so a test appends the bare option name to get the full key.
const std::string kKey = "local.orvane.printers.vezel4.";
const std::string kToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const std::string kTokenOption = std::string{contract::kPrivateToken} + "=" + kToken;

// A password text whose cipher bytes hold a quote, CR, LF and NUL, as the device reads them raw.
std::string passwordText(char fill) {
  // The fill letter sets one password apart from another: a value that ended up under the wrong
  // key would change the printed bytes.
  std::string cipher(72, fill);
  cipher[3] = '"';
  cipher[9] = '\r';
  cipher[10] = '\n';
  // The string carries its length, so the NUL at index 20 does not cut the 72 bytes short before
  // they are encoded.
  cipher[20] = '\0';
  return codec::hexEncode(codec::nibbleEncode(cipher));
}
const std::string kSecure = passwordText('s');
const std::string kUser = passwordText('u');
const std::string kSection = passwordText('c');

// A nonzero readBlock makes the document arrive in small pieces, so that lines of a block are
// split between reads.
Result run(const std::string& options, const std::string& input, std::size_t readBlock = 0) {
  return filtertest::run({"7", "ann", "title", "1", options}, input, filtertest::kPpd.c_str(),
                         nullptr, readBlock);
}

// The result is dereferenced without a check, so pass only tokens and values for which
// privateBlock yields a block. The refusal tests rely on it writing unsuitable keys and repeated
// keys too.
std::string block(const std::string& token, const contract::PrivateValues& values) {
  return *contract::privateBlock(token, values);
}

// Kept apart from the header comments so that a case can put a block between the two, or leave
// this line out.
const std::string kFirstLine = "%!PS-Adobe-3.0\n";
const std::string kComments = "%%Pages: 1\n%%EndComments\n";
// pstops's own header comments, as it writes them around the document's.
const std::string kPstopsComments =
    "%%For: (ann)\n%%Title: (title)\n%RBINumCopies: 1\n%%Pages: (atend)\n%%BoundingBox: (atend)\n"
    "%%EndComments\n";
// Starts with the 14 bytes of "%%BeginProlog\n", which the last test cuts off with substr(14) to
// place block lines right after that comment. Changing the beginning breaks that offset.
const std::string kBody =
    "%%BeginProlog\n%%EndProlog\n%%Page: 1 1\n0.5 0 0 translate 0.5 0.5 scale\n10 20 100 50 ESPrs\n"
    "showpage\n%%EOF\n\x04";

// Switches on three modes with their names but without any password, so both ways of passing the
// passwords can share it.
const std::string kAllModes =
    "WaitMode=secure " + kKey + "secureName=31323334 OVAuthentication=True " + kKey +
    "userType=private " + kKey + "userName=6:646?65 OVSectionManagement=True " + kKey +
    "sectionName=53616<6573 com.apple.print.PrintSettings.PMBorder..b.=true";
const contract::PrivateValues kAllValues = {
    {kKey + "secureKey", kSecure}, {kKey + "userKey", kUser}, {kKey + "sectionKey", kSection}};
// The same three values as kAllValues, given as options; a run with these yields the reference
// output.
const std::string kAllAsOptions = kAllModes + " " + kKey + "secureKey=" + kSecure + " " + kKey +
                                  "userKey=" + kUser + " " + kKey + "sectionKey=" + kSection;

// A job whose passwords travel in its document prints exactly as the job with them as options,
// without the block, after whatever header comments pstops leaves before it.
TEST(PrivateValues, PrintLikeTheSameValuesAsJobOptions) {
  const std::string block3 = block(kToken, kAllValues);
  // The reference is checked first: if it lacked the passwords, two outputs that both lost them
  // would still compare equal.
  const Result plain = run(kAllAsOptions, kFirstLine + kComments + kBody);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Decoding runs in the reverse order of passwordText, hex first and then nibbles, because the
  // printer gets the raw cipher bytes and not their text form.
  ASSERT_NE(
      plain.out.find("@PJL SET HOLDKEY = \"" + codec::nibbleDecode(codec::hexDecode(kSecure))),
      std::string::npos);
  ASSERT_NE(plain.out.find("@PJL SET OVUSERKEY = \""), std::string::npos);
  ASSERT_NE(plain.out.find("@PJL SET OVSECTIONKEY = \""), std::string::npos);
  const std::string longTitle = "%%Title: (" + std::string(1500, 't') + ")\n";  // two line pieces
  // The s suffix is needed: the elements of a braced list must all deduce to one type, and a plain
  // literal among strings would not compile.
  for (const std::string& header :
       {kComments, kPstopsComments, "%%Pages: 1\r\n%%EndComments\r\n"s, longTitle + kComments}) {
    // Made anew for each header, since the header comments are themselves part of the job.
    const Result expected = run(kAllAsOptions, kFirstLine + header + kBody);
    // Blocks of 5 split even the 15-byte first line over three reads, so the block's lines are cut
    // in many places.
    for (const std::size_t readBlock : {std::size_t{0}, std::size_t{5}, std::size_t{1000}}) {
      const Result privately =
          run(kAllModes + " " + kTokenOption, kFirstLine + header + block3 + kBody, readBlock);
      EXPECT_EQ(privately.status, 0) << privately.err;
      // Taking the job's own block is silent, unlike leaving one out or printing a banner page,
      // which each write a DEBUG line.
      EXPECT_EQ(privately.err, "");
      EXPECT_EQ(privately.out, expected.out)
          << "after " << header.substr(0, 40) << ", in blocks of " << readBlock;
    }
  }
}

TEST(PrivateValues, TakeThePlaceOfAnOptionOfTheSameName) {
  const std::string secureOnly = "WaitMode=secure " + kKey + "secureName=31323334";
  // The option holds kUser and the block kSecure. The expected job has kSecure as its option, so a
  // filter that preferred the option would print different bytes.
  const Result privately =
      run(secureOnly + " " + kKey + "secureKey=" + kUser + " " + kTokenOption,
          kFirstLine + kComments + block(kToken, {{kKey + "secureKey", kSecure}}) + kBody);
  EXPECT_EQ(
      privately.out,
      run(secureOnly + " " + kKey + "secureKey=" + kSecure, kFirstLine + kComments + kBody).out);
}

// The job controls check a block's values as they check the job's options.
TEST(PrivateValues, AreCheckedAsTheJobsOptionsAre) {
  const Result r =
      run("WaitMode=secure " + kKey + "secureName=31323334 " + kTokenOption,
          kFirstLine + kComments + block(kToken, {{kKey + "secureKey", "3132"}}) + kBody);
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 matches only at the start, so the test fixes the key and the reason but
  // leaves the rest of the message open.
  EXPECT_EQ(r.err.rfind("ERROR: " + kKey + "secureKey: is not a password text", 0), 0U) << r.err;
  EXPECT_EQ(r.out, "");
}

// Refused jobs: one line, status 1, not a byte for the printer.
TEST(PrivateValues, AJobWithATokenPrintsOnlyWithItsOwnUsableBlock) {
  const std::string missing =
      "ERROR: the job's passwords are not in its document (no private block with the job's token "
      "after its header comments): nothing is printed\n";
  const std::string unusable =
      "ERROR: the job's private block holds a line that is not one password value: nothing is "
      "printed\n";
  const std::string secure = block(kToken, {{kKey + "secureKey", kSecure}});
  const std::string prefix{contract::kPrivateLinePrefix};
  // The last line with the prefix is the block's end line; cutting there leaves the opening and
  // the value lines intact.
  const std::string withoutEnd = secure.substr(0, secure.rfind(prefix));
  struct Case {
    const char* what;
    std::string document;
    // Refers to missing or unusable, which are declared before the cases and outlive them. A
    // temporary string here would dangle.
    const std::string& message;
  };
  // A block counts as missing when its token, its place or its end line is wrong, and as unusable
  // when it is found complete but holds a bad line. The longer token begins with the whole of the
  // job's token, so comparing just that many digits would accept it. The 64 KiB case fills a title
  // with kMaxPrivateHeader letters, which pushes the block past the limit.
  const std::vector<Case> cases = {
      {"no block", kFirstLine + kComments + kBody, missing},
      {"another job's token",
       kFirstLine + kComments + block("ffff", {{kKey + "secureKey", kSecure}}) + kBody, missing},
      {"a token one digit longer",
       kFirstLine + kComments + block(kToken + "0", {{kKey + "secureKey", kSecure}}) + kBody,
       missing},
      {"the block among the header comments", kFirstLine + secure + kComments + kBody, missing},
      {"the block a line after the header comments",
       kFirstLine + kComments + "%%BeginProlog\n" + secure + kBody, missing},
      {"header comments without their end line",
       kFirstLine + "%%Pages: 1\n" + "/x 1 def\n" + secure + kBody, missing},
      {"the block in the first line's place", secure + kComments + kBody, missing},
      {"not PostScript with DSC comments", "%!PS\n" + kComments + secure + kBody, missing},
      {"a PJL envelope",
       "\x1B%-12345X@PJL\n" + kComments + secure + "@PJL ENTER LANGUAGE = POSTSCRIPT\n" + kBody,
       missing},
      {"a block without its end", kFirstLine + kComments + withoutEnd + kBody, missing},
      {"a block beyond the first 64 KiB",
       kFirstLine + "%%Title: (" + std::string(contract::kMaxPrivateHeader, 't') + ")\n" +
           kComments + secure + kBody,
       missing},
      {"a key that is no password",
       kFirstLine + kComments + block(kToken, {{"WaitMode", "normal"}}) + kBody, unusable},
      {"a key twice",
       kFirstLine + kComments +
           block(kToken, {{kKey + "userKey", kUser}, {kKey + "userKey", kSecure}}) + kBody,
       unusable},
      {"a line of another form",
       kFirstLine + kComments + withoutEnd + prefix + "two words\n" + prefix + "end\n" + kBody,
       unusable},
  };
  for (const Case& c : cases) {
    // The options stay the same throughout, so the document alone decides which message appears.
    const Result r =
        run("WaitMode=secure " + kKey + "secureName=31323334 " + kTokenOption, c.document);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
  }
}

// Gives the first `good` bytes, then fails as a broken pipe would.
class FailingSource final : public ByteSource {
 public:
  // The bytes are viewed, not copied, so the caller's string must outlive the source. substr
  // clamps, so a `good` beyond the end gives the whole text.
  FailingSource(std::string_view bytes, std::size_t good) noexcept
      : bytes_(bytes.substr(0, good)) {}
  ReadResult read(std::span<char> into) noexcept override {
    // Once the good bytes are used up, each further call fails with EIO and never reports a normal
    // end of the document.
    if (bytes_.empty()) return Unexpected{EIO};
    const std::size_t n = std::min(into.size(), bytes_.size());
    std::memcpy(into.data(), bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
};

TEST(PrivateValues, ADocumentThatFailsBeforeItsBlockIsReportedAndNotPrinted) {
  const std::vector<std::string_view> arguments = {"7", "ann", "title", "1", kTokenOption};
  const std::string document = kFirstLine + kComments + block(kToken, {}) + kBody;
  // The 15 bytes of the first line plus 5 end the input inside "%%Pages", before the header
  // comments are over and before the block.
  FailingSource source{document, kFirstLine.size() + 5};
  std::string out;
  std::string err;
  StringSink sink{out};
  StringSink errors{err};
  // Calls runFilter directly because the source has to be one that fails; filtertest::run is given
  // its input as a string.
  EXPECT_EQ(runFilter(arguments, filtertest::kPpd.c_str(), {source, sink, errors}), 1);
  EXPECT_EQ(err, "ERROR: unable to read print file: "s + std::strerror(EIO) + "\n");
  EXPECT_EQ(out, "");
}

// A job's banner pages are the spooler's documents, filtered with the job's options but without
// its block: they print, without the passwords, instead of stopping the job.
TEST(PrivateValues, ABannerPageOfAJobWithATokenPrintsWithoutThePasswords) {
  const std::string secure = "WaitMode=secure " + kKey + "secureName=31323334";
  const std::string banner = kFirstLine + kComments + kBody;
  // The last argument marks the document as a banner page. The token option stays, so the missing
  // block would otherwise refuse the job.
  const Result r = filtertest::run({"7", "ann", "title", "1", secure + " " + kTokenOption}, banner,
                                   filtertest::kPpd.c_str(), nullptr, 0, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "DEBUG: OVVezel4Filter: a banner page carries none of the job's passwords\n");
  // The reference leaves out the token option, which shows that the token changes nothing in what
  // a banner prints.
  EXPECT_EQ(r.out, run(secure, banner).out);
  EXPECT_NE(r.out.find("@PJL SET OVJOBID = \"1234\""), std::string::npos);
  EXPECT_EQ(r.out.find("HOLDKEY"), std::string::npos);
  // The job's own document is refused without its block as before.
  EXPECT_EQ(run(secure + " " + kTokenOption, banner).status, 1);
}

// A document that merely holds a block gains nothing from it, and the block goes nowhere.
TEST(PrivateValues, ABlockInAJobWithoutATokenIsLeftOut) {
  const std::string options = "WaitMode=secure " + kKey + "secureName=31323334";
  const Result r =
      run(options, kFirstLine + kComments + block(kToken, {{kKey + "secureKey", kSecure}}) + kBody);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "DEBUG: OVVezel4Filter: a private block in a job without a token was left out\n");
  // Same options, same document without the block: being equal shows that the block's lines are
  // dropped and its password is not used.
  EXPECT_EQ(r.out, run(options, kFirstLine + kComments + kBody).out);
  EXPECT_EQ(r.out.find("HOLDKEY"), std::string::npos);
}

// A document with its block lines where they stand, and the same document without them.
struct Document {
  // text() adds to both strings and blockLines() to this one alone, so the two differ in nothing
  // but the block lines.
  std::string with;
  std::string without;
  Document& text(const std::string& bytes) {
    with += bytes;
    without += bytes;
    return *this;
  }
  Document& blockLines(const std::string& bytes) {
    with += bytes;
    return *this;
  }
};

// No line of a block reaches the printer from anywhere in the job's head, complete or not, with
// or without a token, the job's own block or another: the printer gets the job exactly as if the
// document had none of them. Lines that only quote a block line's beginning, and block lines
// beyond the head, are the document's.
TEST(PrivateValues, NoBlockLineReachesThePrinterFromTheHead) {
  const std::string prefix{contract::kPrivateLinePrefix};
  const std::string secure = block(kToken, {{kKey + "secureKey", kSecure}});
  const std::string other =
      block("ffff", {{kKey + "userKey", kUser}, {kKey + "sectionKey", kSection}});
  // The other job's block without its end line, so its remaining lines have to be recognised one
  // by one.
  const std::string unfinished = other.substr(0, other.rfind(prefix));
  const std::string longLine =
      prefix + kKey + "userKey=" + std::string(2500, 'u') + "\n";  // three pieces
  const std::string filler = "%" + std::string(200, 'f') + "\n";
  std::string toTheEdge;  // the document's head up to 40 bytes before its end
  // Stops while at least one byte is still free before the last 40, so the subtraction below,
  // which also sets one aside for the newline, cannot wrap below zero.
  while (kFirstLine.size() + kPstopsComments.size() + toTheEdge.size() + filler.size() + 40 <
         contract::kMaxPrivateHeader) {
    toTheEdge += filler;
  }
  // Fills up with at most 201 letters and a newline, so that first line, pstops comments and
  // toTheEdge come to exactly kMaxPrivateHeader - 40 bytes.
  toTheEdge += std::string(contract::kMaxPrivateHeader - 40 - 1 - kFirstLine.size() -
                               kPstopsComments.size() - toTheEdge.size(),
                           'e') +
               "\n";
  struct Case {
    const char* what;
    Document document;
  };
  // The lambda returns by value although text() returns a reference, so the result is copied
  // before the temporary is gone.
  const auto dsc = [&] { return Document{}.text(kFirstLine); };
  // In the case of the filled piece, prefix, letters and CR make 1023 bytes, so the LF falls into
  // the next piece. The block going on past the head starts 40 bytes before its end and must still
  // vanish whole. In the last case the quoted line and 61 further bytes push the other block
  // beyond the head, where it stays in the document.
  std::vector<Case> cases = {
      {"an unfinished block", dsc().text(kPstopsComments).blockLines(unfinished).text(kBody)},
      {"a block among the header comments",
       dsc().text("%%Title: (t)\n").blockLines(other).text(kPstopsComments + kBody)},
      {"a block after the header's first line",
       dsc().blockLines(secure).text(kPstopsComments + kBody)},
      {"a second block", dsc().text(kPstopsComments).blockLines(other + other).text(kBody)},
      {"a block further on, with CR line ends",
       dsc()
           .text(kPstopsComments + "%%BeginProlog\r")
           .blockLines(prefix + "begin 1\r" + prefix + "end\r")
           .text(kBody)},
      {"a line of three pieces",
       dsc().text(kPstopsComments + "%%Page: 1 1\n").blockLines(longLine).text(kBody)},
      {"a line whose CR fills its piece",
       dsc()
           .text(kPstopsComments)
           .blockLines(prefix + std::string(1023 - prefix.size() - 1, 'c') + "\r\n")
           .text(kBody)},
      {"a block after a line of two pieces",
       dsc()
           .text(kPstopsComments + "%" + std::string(1500, 'p') + "\n")
           .blockLines(other)
           .text(kBody)},
      {"a block that goes on past the head",
       dsc().text(kPstopsComments + toTheEdge).blockLines(other + other + other).text(kBody)},
      {"a PDF sent as PostScript", Document{}.text("%PDF-1.4\n").blockLines(other).text("%%EOF\n")},
      {"a PJL envelope", Document{}
                             .text("\x1B%-12345X@PJL\n")
                             .blockLines(other)
                             .text("@PJL ENTER LANGUAGE = POSTSCRIPT\n" + kBody)},
      {"the first line", Document{}.blockLines(other).text(kComments + kBody)},
      {"quoted and past the head",
       dsc().text(kPstopsComments + "(" + prefix + "end) pop\n" + toTheEdge + std::string(60, 'x') +
                  "\n" + other + kBody)},
  };
  for (const Case& c : cases) {
    // Guards against a case that holds no block line at all and would pass without testing
    // anything.
    ASSERT_NE(c.document.with.find(prefix), std::string::npos) << c.what;
    const Result expected = run("", c.document.without);
    ASSERT_EQ(expected.status, 0) << c.what;
    for (const std::size_t readBlock : {std::size_t{0}, std::size_t{7}, std::size_t{4096}}) {
      const Result r = run("", c.document.with, readBlock);
      EXPECT_EQ(r.status, 0) << c.what;
      EXPECT_EQ(r.out, expected.out) << c.what << ", in blocks of " << readBlock;
    }
    // This case has no blockLines(), so both documents are the same; the test is that the block
    // past the head is still printed.
    if (std::string_view{c.what}.starts_with("quoted")) {
      EXPECT_NE(expected.out.find(other), std::string::npos) << "the document's own";
    } else {
      EXPECT_EQ(run("", c.document.with).out.find(prefix), std::string::npos) << c.what;
    }
  }
  // With the job's token: its block is taken, every other block line left out all the same.
  const Document taken = dsc()
                             .text(kPstopsComments)
                             .blockLines(secure + other)
                             .text("%%BeginProlog\n")
                             .blockLines(unfinished)
                             .text(kBody.substr(14));
  // The secure block directly follows the header comments and is taken. The other job's block
  // behind it and the unfinished one after "%%BeginProlog" must leave no trace.
  const Result privately =
      run("WaitMode=secure " + kKey + "secureName=31323334 " + kTokenOption, taken.with);
  EXPECT_EQ(privately.status, 0) << privately.err;
  // The reference has the password as an option and a document free of block lines, so it covers
  // both the value taken and the lines removed.
  EXPECT_EQ(privately.out,
            run("WaitMode=secure " + kKey + "secureName=31323334 " + kKey + "secureKey=" + kSecure,
                taken.without)
                .out);
}

}  // namespace
}  // namespace vezel4::filter
