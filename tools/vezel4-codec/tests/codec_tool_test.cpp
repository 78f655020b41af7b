/*
 * Runs the whole tool inside the test process, through runCodecTool() with string streams, and
 * compares exit status, output and messages. Tables of cases cover the text commands, usage errors
 * and refused passwords. Round trips then decode a password text with the tool and again with the
 * filter's own decoders. Two fixtures write files, one for key tables and one for the documents
 * that prepare fills. The input is never declared a terminal here, so prompts and echo switching
 * stay out of these tests.
 */
#include "codec_tool.h"
#include "support/key_table_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp, setenv, unsetenv

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/cipher.h"
#include "codec/encoding.h"
#include "contract/private_block.h"
#include "contract/job_options.h"
#include "test_support/case_name.h"

namespace vezel4::codectool {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::CaseName;

// Both streams are kept whole, so a test can compare them exactly, search them or require them to
// be empty.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// The caller leaves the program name out and it is inserted here, since the parser skips the first
// entry. An input of "" means that no line comes at all, while "\n" is one empty line; the
// password commands treat the two differently.
ToolRun run(std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), "vezel4-codec");
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  // The last field says that the input is no terminal. No prompt is written then, which lets a
  // test expect an empty error stream on success.
  const int status = runCodecTool(args, {in, out, err, false});
  return {status, out.str(), err.str()};
}

// ---- Exit status and output of each command -------------------------------------------------------

struct ToolCase {
  // Names the case in the test's name, so it has to be unique within its table.
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;  // exact standard output
  std::string err;  // must appear in standard error (empty: standard error stays empty)
};

// GoogleTest finds this function through the namespace of its argument and shows the command line
// of a failing case instead of the raw bytes of the struct.
void PrintTo(const ToolCase& c, std::ostream* os) {
  for (const auto& arg : c.args) *os << arg << ' ';
}

// One test body serves the three tables below, Text, Usage and Passwords, and each entry is a
// separate run of the tool.
class ToolCommands : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolCommands, ExitWithTheirStatusAndOutput) {
  const auto& c = GetParam();
  const ToolRun result = run(c.args, c.input);
  // The error text is attached, so that an unexpected status comes with the tool's own
  // explanation.
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_EQ(result.out, c.out);
  // An empty expectation needs its own branch: a search for "" succeeds in any text and would let
  // unexpected messages through.
  if (c.err.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

// The bytes C3 A9 give "<3:9" because C is 0x3C, the "<", and A is 0x3A, the ":". Cut to "<3", the
// text is well-formed but yields the lone byte C3, so the decoder refuses it. The 1024 and 2048
// characters of the too long cases are even numbers, which leaves the length limit as the one rule
// they break. The result for the longest text is computed with nibbleEncode, as it has 2046
// characters.
INSTANTIATE_TEST_SUITE_P(
    Text, ToolCommands,
    testing::Values(
        ToolCase{"encodeDigits", {"encode", "1234"}, "", 0, "31323334\n", ""},
        ToolCase{"encodeNonAscii", {"encode", "\xC3\xA9"}, "", 0, "<3:9\n", ""},
        ToolCase{"encodeEmpty", {"encode", ""}, "", 0, "\n", ""},
        ToolCase{"encodeTheLongestText",
                 {"encode", std::string(1023, 'a')},
                 "",
                 0,
                 codec::nibbleEncode(std::string(1023, 'a')) + "\n",
                 ""},
        ToolCase{"encodeInvalidUtf8",
                 {"encode", "ab\xC3"},
                 "",
                 2,
                 "",
                 "vezel4-codec: encode: TEXT is not valid UTF-8"},
        ToolCase{"encodeTooLong",
                 {"encode", std::string(1024, 'a')},
                 "",
                 2,
                 "",
                 "TEXT is 1024 bytes long, the limit is 1023"},
        ToolCase{"decodeDigits", {"decode", "31323334"}, "", 0, "1234\n", ""},
        ToolCase{"decodeNonAscii", {"decode", "<3:9"}, "", 0, "\xC3\xA9\n", ""},
        ToolCase{"decodeEmpty", {"decode", ""}, "", 0, "\n", ""},
        ToolCase{"decodeOddLength",
                 {"decode", "3132333"},
                 "",
                 2,
                 "",
                 "decode: ENCODED is not nibble text: its length is odd"},
        ToolCase{"decodeBadCharacter",
                 {"decode", "31A2"},
                 "",
                 2,
                 "",
                 "ENCODED is not nibble text: character 3 is not one of"},
        ToolCase{"decodeNotAscii", {"decode", "31\xC3\xA9"}, "", 2, "", "ENCODED is not ASCII"},
        ToolCase{"decodeTooLong",
                 {"decode", std::string(1024, '3')},
                 "",
                 2,
                 "",
                 "1024 characters long, the limit is 1023"},
        ToolCase{"decodeInvalidUtf8",
                 {"decode", "<3"},
                 "",
                 2,
                 "",
                 "ENCODED does not decode to valid UTF-8"},
        ToolCase{"hexEncodeText", {"hex-encode", "31:?"}, "", 0, "33313a3f\n", ""},
        ToolCase{"hexEncodeBlanks", {"hex-encode", "Hi there"}, "", 0, "4869207468657265\n", ""},
        ToolCase{"hexEncodeControlCharacter",
                 {"hex-encode", "a\tb"},
                 "",
                 2,
                 "",
                 "character 2 (0x09) is a control character below 0x10"},
        ToolCase{"hexEncodeNotAscii",
                 {"hex-encode", "\xC3\xA9"},
                 "",
                 2,
                 "",
                 "hex-encode: TEXT is not ASCII"},
        ToolCase{"hexDecodeLowerCase", {"hex-decode", "33313a3f"}, "", 0, "31:?\n", ""},
        ToolCase{"hexDecodeUpperCase", {"hex-decode", "33313A3F"}, "", 0, "31:?\n", ""},
        ToolCase{"hexDecodeOddLength",
                 {"hex-decode", "333"},
                 "",
                 2,
                 "",
                 "HEX is not hex text: its length is odd"},
        ToolCase{
            "hexDecodeNotHex", {"hex-decode", "3g"}, "", 2, "", "character 2 is not a hex digit"},
        ToolCase{"hexDecodeControlCode",
                 {"hex-decode", "3109"},
                 "",
                 2,
                 "",
                 "pair 2 (09) is not a character code from 10 to 7f"},
        ToolCase{"hexDecodeHighCode",
                 {"hex-decode", "ff"},
                 "",
                 2,
                 "",
                 "pair 1 (ff) is not a character code"},
        ToolCase{"hexDecodeTooLong",
                 {"hex-decode", std::string(2048, '3')},
                 "",
                 2,
                 "",
                 "2048 characters long, the limit is 2046"}),
    CaseName{});

// An unknown command is reported as a missing one: the parser allows extra arguments, so
// "frobnicate" is set aside as an extra and the demand for a subcommand fails first. In "encode a
// b" the argument TEXT takes "a", and the "b" left over is refused after the parse. That message
// therefore comes from the tool and carries the command's name, while the other messages here come
// from CLI11.
INSTANTIATE_TEST_SUITE_P(
    Usage, ToolCommands,
    testing::Values(ToolCase{"noSubcommand", {}, "", 2, "", "A subcommand is required"},
                    ToolCase{
                        "unknownSubcommand", {"frobnicate"}, "", 2, "", "A subcommand is required"},
                    ToolCase{"encodeWithoutText", {"encode"}, "", 2, "", "TEXT is required"},
                    ToolCase{"encodeWithTwoTexts",
                             {"encode", "a", "b"},
                             "",
                             2,
                             "",
                             "encode: unexpected argument 'b'"},
                    ToolCase{"keyTableWithoutFile",
                             {"--key-table"},
                             "",
                             2,
                             "",
                             "--key-table: 1 required FILE missing"}),
    CaseName{});

// Each input breaks one rule where possible. 287 times '3' and a "g" make the right length of 288,
// with 143 good pairs before the bad one at 287 and 288. 286 times '3' and the two bytes of an
// accented letter also make 288, so the length cannot be the cause. The NUL case needs the s
// suffix, because a plain literal would end at the NUL and become the password "a". 5000
// characters exceed the line limit of 2046, so that refusal comes before the password's own limit
// of 64.
INSTANTIATE_TEST_SUITE_P(
    Passwords, ToolCommands,
    testing::Values(
        ToolCase{"encodeEmptyPassword",
                 {"encode-password"},
                 "\n",
                 0,
                 "\n",
                 ""},  // the empty password is stored empty
        ToolCase{"encodeNoInput",
                 {"encode-password"},
                 "",
                 2,
                 "",
                 "encode-password: nothing on the standard input"},
        ToolCase{"encodePasswordTooLong",
                 {"encode-password"},
                 std::string(65, 'p') + "\n",
                 2,
                 "",
                 "the password is 65 bytes long, the limit is 64"},
        ToolCase{"encodePasswordWithPlus",
                 {"encode-password"},
                 "a+b\n",
                 2,
                 "",
                 "contains '+' or a NUL byte"},
        ToolCase{"encodePasswordWithNul",
                 {"encode-password"},
                 "a\0b\n"s,
                 2,
                 "",
                 "contains '+' or a NUL byte"},
        ToolCase{"encodePasswordInvalidUtf8",
                 {"encode-password"},
                 "pass\xC3\n",
                 2,
                 "",
                 "the password is not valid UTF-8"},
        ToolCase{"encodeLineTooLong",
                 {"encode-password"},
                 std::string(5000, 'p'),
                 2,
                 "",
                 "the input line is longer than 2046 bytes"},
        ToolCase{"decodeEmptyPasswordText", {"decode-password"}, "\n", 0, "\n", ""},
        ToolCase{"decodeShortPasswordText",
                 {"decode-password"},
                 "3031\n",
                 2,
                 "",
                 "a password text has 288 characters, this one has 4"},
        ToolCase{"decodeBadPasswordText",
                 {"decode-password"},
                 std::string(287, '3') + "g\n",
                 2,
                 "",
                 "not a password text: characters 287 and 288 are not '3' and a hex digit"},
        ToolCase{"decodePasswordTextNotAscii",
                 {"decode-password"},
                 std::string(286, '3') + "\xC3\xA9\n",
                 2,
                 "",
                 "the password text is not ASCII"},
        ToolCase{"decodeNoInput", {"decode-password"}, "", 2, "", "nothing on the standard input"}),
    CaseName{});

// CLI11 reports help and version by an exception, as it does errors, so this also checks that
// these two are mapped to status 0 and go to the output.
TEST(ToolHelp, IsGeneratedAndExitsWithSuccess) {
  const ToolRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // Searches for single words instead of comparing the whole text, so CLI11 may lay the help out
  // as it likes.
  for (const char* word : {"encode", "decode", "hex-encode", "hex-decode", "encode-password",
                           "decode-password", "--key-table", "Exit status"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  // Help can also be asked of a subcommand. Its text has to say where the password is read from,
  // since the command takes no argument for it.
  const ToolRun commandHelp = run({"encode-password", "--help"});
  EXPECT_EQ(commandHelp.status, 0);
  EXPECT_NE(commandHelp.out.find("standard input"), std::string::npos) << commandHelp.out;

  const ToolRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The tool prints contract::kDriverVersion, so this also holds that constant to the build's
  // VEZEL4_VERSION.
  EXPECT_EQ(version.out, VEZEL4_VERSION "\n"s);
}

// The input holds a usable line, so it is the extra argument alone that causes the refusal, and
// the empty output shows that the line was not encoded instead.
TEST(ToolPasswords, NeverTakeThePasswordFromTheCommandLineNorRepeatIt) {
  const ToolRun result = run({"encode-password", "hunter2"}, "ignored\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  // Error messages tend to end up in logs, so the argument must not be quoted in them, unlike an
  // extra argument of encode.
  EXPECT_EQ(result.err.find("hunter2"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("reads standard input"), std::string::npos) << result.err;
}

// ---- Password text round trips ----------------------------------------------------------------------

// The 72 cipher bytes of a password text, through the filter's decoders.
std::string filterDecodePassword(std::string_view text) {
  // Undoes the two layers in turn: 288 hex digits give 144 nibble characters, and these give 72
  // bytes. The second decoder receives a pointer and no length, and the array it reads from starts
  // out filled with zeros.
  std::array<char, 1024> nibbles{};
  codec::OVCStringDecodeASCII(text, nibbles, text.size());
  std::array<char, 1024> cipher{};
  const std::size_t n = codec::OVCStringDecode(nibbles.data(), cipher);
  // Built with an explicit length, since cipher bytes may include zeros at which a plain C string
  // would end.
  return {cipher.data(), n};
}

// The password stands here without a line break; the test adds one for the input and expects one
// after the decoded password.
struct RoundTripCase {
  const char* name;
  std::string password;
};

class ToolPasswordRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Checks one password text in three ways: against the library's encoder, through the tool's own
// decoder, and through the filter's decoders with a DES decryption. A mistake shared by the tool's
// encoder and decoder would pass the second check but not the third.
TEST_P(ToolPasswordRoundTrip, DecodesBackWithTheToolAndTheFilter) {
  const std::string& password = GetParam().password;
  const ToolRun encoded = run({"encode-password"}, password + "\n");
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  // 288 characters of password text and the line break that the tool adds to each result.
  ASSERT_EQ(encoded.out.size(), 289U);
  ASSERT_EQ(encoded.out.back(), '\n');
  const std::string text = encoded.out.substr(0, 288);
  // The tool ran without --key-table, so the comparison has to use the installed table too.
  const codec::KeyTableResult installed = codec::installedKeyTable();
  ASSERT_TRUE(installed) << installed.error();
  // The key numbers are written out here, not taken from the contract constants, so a change of
  // those constants makes this test fail.
  EXPECT_EQ(text, codec::OVCFStringEncodeWithEncrypt(password, 4, 0, *installed))
      << "the panel's key, id 4 sub-id 0, of the installed table";

  // The output goes back in with its line break, just as it would when one command is piped into
  // the other.
  const ToolRun decoded = run({"decode-password"}, encoded.out);
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, password + "\n");

  const std::string cipher = filterDecodePassword(text);
  ASSERT_EQ(cipher.size(), 72U);
  std::vector<std::uint8_t> block(cipher.begin(), cipher.end());
  // Decrypts in place: afterwards block holds the plain bytes. No padding is removed, so it keeps
  // its 72 bytes.
  ASSERT_TRUE(codec::DesDecryption(block, block.size(), codec::DesPadding::none, 4, 0, *installed));
  // Compares just as many bytes as the password has; what fills the rest of the 72 is left
  // unchecked.
  EXPECT_EQ(
      std::string(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(password.size())),
      password);
}

// The trailing blank shows that a line is not trimmed. The third password is 14 bytes long for 10
// code points, among them a combining mark that has to come back as it was, not merged with its
// letter. 64 times 'Z' is the longest password allowed.
INSTANTIATE_TEST_SUITE_P(
    Passwords, ToolPasswordRoundTrip,
    testing::Values(RoundTripCase{"digits", "1234"}, RoundTripCase{"trailingBlank", "with spaces "},
                    RoundTripCase{"combiningMarkAndEuro", "p\xC3\xA4sswo\xCC\x88rd\xE2\x82\xAC"},
                    RoundTripCase{"longest", std::string(64, 'Z')},
                    RoundTripCase{"quotes", "\"quoted\""}),
    CaseName{});

// The second input has no line break at all, which also shows that a last line without one is
// accepted. Equal outputs are a fair test because the same password and table give the same
// password text.
TEST(ToolPasswordInput, DropsTheCarriageReturnOfACrLfLineAndReadsOnlyTheFirstLine) {
  const ToolRun crlf = run({"encode-password"}, "secret\r\nsecond line\n");
  const ToolRun plain = run({"encode-password"}, "secret");
  ASSERT_EQ(crlf.status, 0) << crlf.err;
  EXPECT_EQ(crlf.out, plain.out);
  EXPECT_EQ(run({"decode-password"}, crlf.out).out, "secret\n");
}

// ---- Key tables ------------------------------------------------------------------------------------

class ToolKeyTable : public codec::testing_support::KeyTableFiles {
 protected:
  // The base class is set up first, since write() belongs to it.
  void SetUp() override {
    KeyTableFiles::SetUp();
    // Three lines: a key for id 4 sub-id 0, which is the pair the password commands use, a
    // fallback, and an order that names each slot from 0 to 15 once.
    good = write("good",
                 "key 4 0 0123456789ABCDEF\nfallback FFEEDDCCBBAA9988\norder 0 1 2 3 4 5 6 7 8 9 "
                 "10 11 12 13 14 15\n");
    // Differs from the good table in the last number alone: 14 appears twice and 15 is missing.
    // The order is on the third line, which is why the expected message says ":3:".
    bad = write("bad",
                "key 4 0 0123456789ABCDEF\nfallback FFEEDDCCBBAA9988\norder 0 1 2 3 4 5 6 7 8 9 10 "
                "11 12 13 14 14\n");
  }

  // Paths of the two files, as write() returned them, ready to be passed as arguments.
  std::string good, bad;
};

// First makes sure that the file changes the result at all; without that, the later comparisons
// would also hold if the option were ignored.
TEST_F(ToolKeyTable, KeyTableOptionSelectsTheProvisioningFile) {
  const ToolRun builtIn = run({"encode-password"}, "1234\n");
  const ToolRun provisioned = run({"--key-table", good, "encode-password"}, "1234\n");
  ASSERT_EQ(provisioned.status, 0) << provisioned.err;
  EXPECT_NE(provisioned.out, builtIn.out);
  // Works because the parser passes options that a subcommand does not know up to the main
  // command.
  EXPECT_EQ(run({"encode-password", "--key-table", good}, "1234\n").out, provisioned.out)
      << "the option may follow the command";

  EXPECT_EQ(run({"--key-table", good, "decode-password"}, provisioned.out).out, "1234\n");
  // Decoding with the installed table may be refused or may give some other text, so the test
  // rules out the right password and leaves the rest open.
  EXPECT_NE(run({"decode-password"}, provisioned.out).out, "1234\n")
      << "another table does not restore it";
}

// The expected text is made with --key-table first. The run that depends on the variable then has
// no option, so the table can reach it through the environment alone.
TEST_F(ToolKeyTable, EnvironmentVariableSelectsTheProvisioningFile) {
  const ToolRun provisioned = run({"--key-table", good, "encode-password"}, "1234\n");
  ASSERT_EQ(setenv("VEZEL4_KEY_TABLE", good.c_str(), 1), 0);
  EXPECT_EQ(run({"encode-password"}, "1234\n").out, provisioned.out);
}

// An unusable table is a failure, status 1, and not bad input, so the message names the file
// without the command.
TEST_F(ToolKeyTable, AnUnusableTableStopsThePasswordCommandsOnly) {
  // "1234" is a fine password but far too short for a password text. That decoding also ends with
  // the table's message and status 1 shows that the table is loaded before the input is judged.
  for (const auto& args : {std::vector<std::string>{"--key-table", bad, "encode-password"},
                           std::vector<std::string>{"--key-table", bad, "decode-password"}}) {
    const ToolRun result = run(args, "1234\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "vezel4-codec: " + bad +
                  ":3: slot 14 appears twice; the order must be a permutation of 0 to 15\n");
  }
  // The same table, now chosen through the environment: this route must not pass over a broken
  // file either.
  ASSERT_EQ(setenv("VEZEL4_KEY_TABLE", bad.c_str(), 1), 0);
  const ToolRun fromEnvironment = run({"encode-password"}, "1234\n");
  EXPECT_EQ(fromEnvironment.status, 1);
  EXPECT_EQ(fromEnvironment.out, "") << "never encrypted with the built-in table instead";

  // A path that does not exist has to fail in the same way as a broken file.
  const ToolRun missing =
      run({"--key-table", (dir() / "none").string(), "encode-password"}, "1234\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;

  // The text commands never load a table, so the bad one goes unnoticed.
  EXPECT_EQ(run({"--key-table", bad, "encode", "1234"}).out, "31323334\n") << "no key table needed";
}

// ---- Documents for lp ------------------------------------------------------------------------------

class ToolPrepare : public codec::testing_support::KeyTableFiles {
 protected:
  // Binary mode gives the bytes as they are on disk. A file that cannot be opened reads as an
  // empty string.
  [[nodiscard]] std::string read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// The smallest document that prepare accepts here. The header ends with the EndComments line, so
// the block is expected right before "showpage".
const std::string kDocument = "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\nshowpage\n%%EOF\n";

// Three kinds and three lines, matched by order: "Pa55word" for secure, an empty line for user and
// "acct-42" for section.
TEST_F(ToolPrepare, PutsThePasswordsInsideAndPrintsTheTokenOption) {
  const std::string document = write("report.ps", kDocument);
  const std::string output = (dir() / "report-private.ps").string();
  const ToolRun r = run({"prepare", "--password", "secure", "--password", "user", "--password",
                         "section", document, output},
                        "Pa55word\n\nacct-42\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string prefix = std::string{contract::kPrivateToken} + "=";
  // A search that may start at position 0 only, so it tests whether the output begins with the
  // prefix.
  ASSERT_EQ(r.out.rfind(prefix, 0), 0U) << r.out;
  ASSERT_EQ(r.out.back(), '\n');
  // What remains between the prefix and the line break. The token takes two characters for each of
  // its bytes.
  const std::string token = r.out.substr(prefix.size(), r.out.size() - prefix.size() - 1);
  EXPECT_EQ(token.size(), 2 * contract::kPrivateTokenBytes);

  // The empty user password puts nothing in, as the dialog sends none for an empty field.
  const auto textOf = [](const std::string& password) {
    // Encodes with the same installed table that prepare used, then cuts off the line break. This
    // works because a password gives the same text on each run.
    const std::string line = run({"encode-password"}, password + "\n").out;
    return line.substr(0, line.size() - 1);
  };
  // Rebuilds the expected block from the token that was printed, so the comparison below also
  // proves that the file and the option carry the same token. The user key is missing from the
  // list on purpose.
  const auto block = contract::privateBlock(
      token, {{"local.orvane.printers.vezel4.secureKey", textOf("Pa55word")},
              {"local.orvane.printers.vezel4.sectionKey", textOf("acct-42")}});
  ASSERT_TRUE(block);
  // Position of the first byte after the header; the document has to continue there unchanged
  // after the block.
  const std::size_t afterHeader = kDocument.find("showpage");
  EXPECT_EQ(read(output),
            kDocument.substr(0, afterHeader) + *block + kDocument.substr(afterHeader));
  // Masked to the permission bits, the mode must be exactly read and write for the owner, as the
  // file holds password texts.
  EXPECT_EQ(fs::status(output).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A second output name is needed, since prepare refuses a file that exists.
  EXPECT_NE(run({"prepare", "--password", "secure", document, (dir() / "again.ps").string()},
                "Pa55word\n")
                .out,
            r.out)
      << "a fresh token for each document";
}

// Every case ends with status 2, a message, no output and no new file. They fail at different
// steps: in the parser, at the document, while passwords are read, and for the existing file at
// its creation.
TEST_F(ToolPrepare, RefusesWhatCannotCarryThePasswordsAndWritesNothing) {
  const std::string document = write("report.ps", kDocument);
  const std::string existing = write("existing.ps", "keep me");
  const std::string output = (dir() / "out.ps").string();
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  // The prepared.ps case holds a block already, and a second one is refused. With two kinds but
  // one line, the read for the second kind finds no input. The kind "box" is turned down by the
  // parser's list of names, before DOCUMENT is opened.
  const std::vector<Case> cases = {
      {{"--password", "secure", document, existing},
       "Pa55word\n",
       "cannot create " + existing + ": File exists"},
      {{"--password", "secure", write("doc.pdf", "%PDF-1.4\n%%EOF\n"), output},
       "Pa55word\n",
       "is PDF: turn it into PostScript"},
      {{"--password", "secure", write("plain.ps", "%!PS\nshowpage\n"), output},
       "Pa55word\n",
       "is not PostScript with DSC comments"},
      {{"--password", "secure", (dir() / "none.ps").string(), output}, "Pa55word\n", "cannot open"},
      {{"--password", "secure",
        write("prepared.ps",
              "%!PS-Adobe-3.0\n%%EndComments\n%%Vezel4Private: begin t\n%%Vezel4Private: end\n"),
        output},
       "Pa55word\n",
       "already carries a private block"},
      {{"--password", "secure", document, output}, "Pa+ss\n", "contains '+'"},
      {{"--password", "secure", "--password", "secure", document, output},
       "Pa55word\nPa55word\n",
       "given twice"},
      {{"--password", "secure", "--password", "user", document, output},
       "Pa55word\n",
       "nothing on the standard input"},
      {{"--password", "box", document, output}, "Pa55word\n", "box"},
      {{document, output}, "", "--password is required"},
  };
  for (const Case& c : cases) {
    // The cases list just what follows the command, so "prepare" is put in front here.
    std::vector<std::string> args = {"prepare"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun r = run(args, c.input);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The password is part of most inputs and must not appear in a message, whatever the reason
    // for the refusal.
    EXPECT_EQ(r.err.find("Pa55word"), std::string::npos) << r.err;
    // The cases share one output path, so checking it each time also makes sure that the next case
    // starts without the file.
    EXPECT_FALSE(fs::exists(output)) << c.message;
  }
  // The refused run must have left the old content alone, neither emptied nor removed.
  EXPECT_EQ(read(existing), "keep me");
}

}  // namespace
}  // namespace vezel4::codectool
