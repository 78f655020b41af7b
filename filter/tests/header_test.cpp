#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "codec/encoding.h"
#include "filter/pjl.h"
#include "nfc.h"
#include "test_support/case_name.h"

namespace vezel4::filter {
namespace {

using testing_support::CaseName;
using namespace std::string_literals;
using Options = std::vector<std::pair<std::string, std::string>>;

// The job name, login name and user type are given as plain text. The other keys hold encoded
// text: names and the box number as nibble text, passwords as nibble text that is hex encoded
// again.
const std::string kJobName = "com.apple.print.JobInfo.PMJobName";
const std::string kLogin = "local.orvane.printers.vezel4.loginName";
const std::string kSecureName = "local.orvane.printers.vezel4.secureName";
const std::string kSecureKey = "local.orvane.printers.vezel4.secureKey";
const std::string kBoxNumber = "local.orvane.printers.vezel4.boxNumber";
const std::string kBoxFileName = "local.orvane.printers.vezel4.boxFileName";
const std::string kUserType = "local.orvane.printers.vezel4.userType";
const std::string kUserName = "local.orvane.printers.vezel4.userName";
const std::string kUserKey = "local.orvane.printers.vezel4.userKey";
const std::string kSectionName = "local.orvane.printers.vezel4.sectionName";
const std::string kSectionKey = "local.orvane.printers.vezel4.sectionKey";

std::string nibbles(std::string_view text) { return codec::nibbleEncode(text); }
// A password option as the panels store it: the bytes as nibble text, that as hex text.
std::string password(std::string_view bytes) {
  return codec::hexEncode(codec::nibbleEncode(bytes));
}

// 72 bytes in which every byte value that could break a PJL line occurs.
const std::string kCipher = [] {
  std::string bytes = "\"\r\n\0\x1B\x7F\xFF\x80"s;
  // The 8 bytes above leave 64 to fill. Values wrap at 256: i = 0 gives 11, and i = 7 gives 270,
  // stored as 14.
  for (int i = 0; bytes.size() < 72; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
  return bytes;
}();

std::string header(const Options& pairs, const HeaderSettings& settings = {"Tarvel", "3.4.0"}) {
  cupsapi::JobOptions options;
  // Values pass as C strings and end at their first NUL, so binary data such as kCipher must be
  // encoded before it is added.
  for (const auto& [key, value] : pairs) options.add(key.c_str(), value.c_str());
  std::string bytes;
  StringSink sink{bytes};
  Output out{sink};
  WritePJLHeader(options, out, settings);
  // Output buffers its bytes, so the string may be empty or incomplete until this flush.
  EXPECT_TRUE(out.flush());
  return bytes;
}

std::string commonLines(std::string_view jobName = "", std::string_view userName = "") {
  return "@PJL COMMENT \"HEADER ORVANE T410 PS\"\n"
         "@PJL COMMENT \"Driver version : 3.4.0\"\n"
         "@PJL SET STRINGCODESET = UTF8\n"
         "@PJL SET JOBNAME = \"" +
         std::string{jobName} +
         "\"\n"
         "@PJL SET USERNAME = \"" +
         std::string{userName} +
         "\"\n"
         "@PJL SET OVCOE = 72\n";
}

struct HeaderCase {
  const char* name;
  Options options;
  std::string modeLines;         // what follows the OVCOE line
  std::string jobNameLine = "";  // the JOBNAME value
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a parameter, which keeps
// raw password bytes out of that description.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

const std::string kHoldOff = "@PJL SET HOLD = OFF\n";
const std::string kSecureHeld = "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n";
const std::string kPublicUser =
    "@PJL SET BOXHOLDTYPE = PUBLIC\n@PJL SET OVUSERNAME = \"Public\"\n@PJL SET OVUSERKEY = "
    "\"Tarvel\"\n";

const HeaderCase kCases[] = {
    {"NoWaitModeNoHoldLine", {}, ""},
    {"OffIsHoldOff", {{"WaitMode", "off"}}, kHoldOff},
    {"NoneIsHoldOff", {{"WaitMode", "none"}}, kHoldOff},
    {"EmptyIsHoldOff", {{"WaitMode", ""}}, kHoldOff},
    {"UnknownIsHoldOff", {{"WaitMode", "bogus"}}, kHoldOff},
    {"SecureWithoutIdIsHoldOff",
     {{"WaitMode", "secure"}, {kSecureKey, password(kCipher)}},
     kHoldOff},
    {"SecureWithIdAndPassword",
     {{"WaitMode", "secure"}, {kSecureName, nibbles("1234")}, {kSecureKey, password(kCipher)}},
     kSecureHeld + "@PJL SET OVJOBID = \"1234\"\n@PJL SET HOLDKEY = \"" + kCipher + "\"\n"},
    {"SecureInAnyCase",
     {{"WaitMode", "SeCuRe"}, {kSecureName, nibbles("7")}},
     kSecureHeld + "@PJL SET OVJOBID = \"7\"\n"},
    {"SecureAdvancedWritesNoHoldKey",
     {{"WaitMode", "secure"},
      {kSecureName, nibbles("1234")},
      {kSecureKey, password(kCipher)},
      {"OVAdvancedSecurity", "TRUE"}},
     kSecureHeld + "@PJL SET OVJOBID = \"1234\"\n"},
    {"SecureEmptyId",
     {{"WaitMode", "secure"}, {kSecureName, ""}},
     kSecureHeld + "@PJL SET OVJOBID = \"\"\n"},
    {"SecurePasswordOfNoBytesWritesNoLine",
     {{"WaitMode", "secure"}, {kSecureName, nibbles("9")}, {kSecureKey, ""}},
     kSecureHeld + "@PJL SET OVJOBID = \"9\"\n"},
    {"SecurePasswordEndingEarlyAtDecodedNul",
     {{"WaitMode", "secure"},
      {kSecureName, nibbles("9")},
      {kSecureKey,
       "3331"
       "00"
       "3332"}},
     kSecureHeld + "@PJL SET OVJOBID = \"9\"\n@PJL SET HOLDKEY = \"1\"\n"},
    {"DecodedNamesAreNotNormalised",
     {{"WaitMode", "secure"}, {kSecureName, nibbles("e\xCC\x81")}},
     kSecureHeld + "@PJL SET OVJOBID = \"e\xCC\x81\"\n"},
    {"StoreWithNumberAndName",
     {{"WaitMode", "store"}, {kBoxNumber, nibbles("12")}, {kBoxFileName, nibbles("Report")}},
     "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 12\n@PJL SET BOXFILENAME = \"Report\"\n"},
    {"StorePrintInUpperCase",
     {{"WaitMode", "STOREPRINT"}, {kBoxNumber, nibbles("3")}, {kBoxFileName, nibbles("a")}},
     "@PJL SET BOXHOLD = STOREANDPRINT\n@PJL SET BOXNUM = 3\n@PJL SET BOXFILENAME = \"a\"\n"},
    {"StoreWithoutNumberIsHoldOff",
     {{"WaitMode", "store"}, {kBoxFileName, nibbles("a")}},
     kHoldOff},
    {"StoreWithEncodedTextStartingWith0IsHoldOff",
     {{"WaitMode", "store"}, {kBoxNumber, "0132"}},
     kHoldOff},
    {"StoreWithEmptyNumber",
     {{"WaitMode", "store"}, {kBoxNumber, ""}, {kBoxFileName, nibbles("a")}},
     "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = \n@PJL SET BOXFILENAME = \"a\"\n"},
    {"EmptyBoxFileNameIsTheNfcJobName",
     {{"WaitMode", "store"},
      {kBoxNumber, nibbles("5")},
      {kBoxFileName, ""},
      {kJobName, "Cafe\xCC\x81"}},
     "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 5\n@PJL SET BOXFILENAME = \"Caf\xC3\xA9\"\n",
     "Caf\xC3\xA9"},
    {"AbsentBoxFileNameIsTheJobNameToo",
     {{"WaitMode", "store"}, {kBoxNumber, nibbles("5")}, {kJobName, "Doc"}},
     "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 5\n@PJL SET BOXFILENAME = \"Doc\"\n",
     "Doc"},
    {"EmptyBoxFileNameWithoutJobName",
     {{"WaitMode", "store"}, {kBoxNumber, nibbles("5")}, {kBoxFileName, ""}},
     "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 5\n@PJL SET BOXFILENAME = \"\"\n"},
    {"WaitMode",
     {{"WaitMode", "Wait"}},
     "@PJL SET HOLD = OVWAITSTORE\n@PJL SET HOLDTYPE = PUBLIC\n"},
    {"ProofMode",
     {{"WaitMode", "proofmode"}},
     "@PJL SET HOLD = OVPROOF\n@PJL SET HOLDTYPE = PUBLIC\n"},
    {"SectionWithoutName", {{"OVSectionManagement", "True"}}, "@PJL SET OVSECTIONNAME = \"\"\n"},
    {"SectionOff", {{"OVSectionManagement", "false"}, {kSectionName, nibbles("Sales")}}, ""},
    {"SectionWithNameAndPassword",
     {{"OVSectionManagement", "true"},
      {kSectionName, nibbles("Sales")},
      {kSectionKey, password("pw")}},
     "@PJL SET OVSECTIONNAME = \"Sales\"\n@PJL SET OVSECTIONKEY = \"pw\"\n"},
    {"SectionAdvancedWritesNoPassword",
     {{"OVSectionManagement", "true"},
      {kSectionName, nibbles("S")},
      {kSectionKey, password("pw")},
      {"OVAdvancedSecurity", "true"}},
     "@PJL SET OVSECTIONNAME = \"S\"\n"},
    {"AuthenticationPublic", {{"OVAuthentication", "TRUE"}}, kPublicUser},
    {"AuthenticationPrivateWithoutNameIsPublic",
     {{"OVAuthentication", "true"}, {kUserType, "private"}},
     kPublicUser},
    {"AuthenticationPrivate",
     {{"OVAuthentication", "true"},
      {kUserType, "Private"},
      {kUserName, nibbles("ann")},
      {kUserKey, password("k\"y")}},
     "@PJL SET BOXHOLDTYPE = PRIVATE\n@PJL SET OVUSERNAME = \"ann\"\n@PJL SET OVUSERKEY = "
     "\"k\"y\"\n"},
    {"AuthenticationPublicKeepsItsPasswordInAdvancedMode",
     {{"OVAuthentication", "true"},
      {kUserType, "public"},
      {kUserName, nibbles("ann")},
      {"OVAdvancedSecurity", "true"}},
     kPublicUser},
    {"AuthenticationPrivateAdvancedWritesNoPassword",
     {{"OVAuthentication", "true"},
      {kUserType, "private"},
      {kUserName, nibbles("ann")},
      {kUserKey, password("k")},
      {"OVAdvancedSecurity", "true"}},
     "@PJL SET BOXHOLDTYPE = PRIVATE\n@PJL SET OVUSERNAME = \"ann\"\n"},
    {"AuthenticationOff",
     {{"OVAuthentication", "false"}, {kUserType, "private"}, {kUserName, nibbles("a")}},
     ""},
    {"EveryGroupInOrder",
     {{"OVAuthentication", "true"}, {"OVSectionManagement", "true"}, {"WaitMode", "wait"}},
     "@PJL SET HOLD = OVWAITSTORE\n@PJL SET HOLDTYPE = PUBLIC\n@PJL SET OVSECTIONNAME = \"\"\n" +
         kPublicUser},
    // Values from job options cannot end their quotes or their line.
    {"DecodedValuesLoseQuotesAndControlBytes",
     {{"WaitMode", "secure"}, {kSecureName, nibbles("1\"\r\n@PJL SET X\x1B\x7F\t2")}},
     kSecureHeld + "@PJL SET OVJOBID = \"1@PJL SET X2\"\n"},
    {"BoxNumberIsDigitsOnly",
     {{"WaitMode", "store"},
      {kBoxNumber, nibbles("1\n@PJL 2 \"3")},
      {kBoxFileName, nibbles("f\"\n")}},
     "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 123\n@PJL SET BOXFILENAME = \"f\"\n"},
    {"OverlongDecodedValueIsCutAtACharacter",
     {{"WaitMode", "secure"}, {kSecureName, nibbles(std::string(1022, 'a') + "\xC3\xA9")}},
     kSecureHeld + "@PJL SET OVJOBID = \"" + std::string(1022, 'a') + "\"\n"},
    {"DecodedValueOf1023BytesIsWhole",
     {{"WaitMode", "secure"}, {kSecureName, nibbles(std::string(1021, 'a') + "\xC3\xA9\xC3\xA9")}},
     kSecureHeld + "@PJL SET OVJOBID = \"" + std::string(1021, 'a') + "\xC3\xA9\"\n"},
    {"OverlongJobNameAsBoxFileNameIsCut",
     {{"WaitMode", "store"},
      {kBoxNumber, nibbles("1")},
      {kBoxFileName, ""},
      {kJobName, std::string(3000, 'j')}},
     "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 1\n@PJL SET BOXFILENAME = \"" +
         std::string(1023, 'j') + "\"\n",
     std::string(3000, 'j')},
};

class Header : public testing::TestWithParam<HeaderCase> {};

TEST_P(Header, WritesTheLinesOfItsOptions) {
  const auto& c = GetParam();
  // The whole text is compared, so an extra line or a wrong order fails too.
  EXPECT_EQ(header(c.options), commonLines(c.jobNameLine) + c.modeLines);
}

INSTANTIATE_TEST_SUITE_P(Cases, Header, testing::ValuesIn(kCases), CaseName{});

TEST(Header, JobAndUserNamesAreNormalisedAndMadeSafe) {
  const std::string bytes = header({{kJobName,
                                     "A\"b\r\nc\x1B"
                                     "e\xCC\x81"},
                                    {kLogin, "Jose\xCC\x81 \"Q\""}});
  EXPECT_EQ(bytes, commonLines("Abc\xC3\xA9", "Jos\xC3\xA9 Q"));
}

TEST(Header, NamesThatAreNotUtf8AreWrittenRaw) {
  EXPECT_EQ(header({{kJobName, "caf\xE9\n"}, {kLogin, "\xFF\xFE"}}),
            commonLines("caf\xE9", "\xFF\xFE"));
}

// The safe form of a quoted value, in every quoted field a job option fills: the names as they
// come, the decoded names, and the job name standing in for the box file name.
struct QuotedCase {
  const char* name;
  std::string value;
  std::string safe;
};

void PrintTo(const QuotedCase& c, std::ostream* os) { *os << c.name; }

const QuotedCase kQuotedCases[] = {
    {"QuoteC0AndDel", "a\"b\r\n\x1B\x7F\tc", "abc"},
    // U+0080, U+0085 (next line), U+009B (control sequence introducer), U+009F.
    {"C1Controls",
     "a\xC2\x80"
     "b\xC2\x85"
     "c\xC2\x9B"
     "d\xC2\x9F",
     "abcd"},
    {"LineAndParagraphSeparators",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9"
     "c",
     "abc"},
    // U+00A0, U+00C5 (its second byte is 0x85), U+2027, U+202A, U+20AC.
    {"TheirNeighboursStay", "\xC2\xA0 \xC3\x85 \xE2\x80\xA7 \xE2\x80\xAA \xE2\x82\xAC",
     "\xC2\xA0 \xC3\x85 \xE2\x80\xA7 \xE2\x80\xAA \xE2\x82\xAC"},
    {"BytesThatAreNotUtf8Stay", "\xC2 \x85 \xE2\x80 \xA8 \xFF", "\xC2 \x85 \xE2\x80 \xA8 \xFF"},
    {"ControlsAmongBytesThatAreNotUtf8",
     "\xF0\xE2\x80\xA8"
     "\xE0\xC2\x85",
     "\xF0\xE0"},
    // Dropping a byte must not bring a control's parts together.
    {"ControlsFormedByADroppedByte",
     "a\xC2\"\x85"
     "b\xE2\x80\n\xA8"
     "c\xE2\xC2\x80\x80\xA9"
     "d",
     "abcd"},
};

class QuotedValue : public testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedValue, IsWrittenInItsSafeFormInEveryField) {
  const auto& [name, value, safe] = GetParam();
  const std::string quotedSafe = "\"" + safe + "\"\n";
  EXPECT_EQ(header({{kJobName, value},
                    {kLogin, value},
                    {"WaitMode", "secure"},
                    {kSecureName, nibbles(value)},
                    {"OVSectionManagement", "true"},
                    {kSectionName, nibbles(value)},
                    {"OVAuthentication", "true"},
                    {kUserType, "private"},
                    {kUserName, nibbles(value)}}),
            commonLines(safe, safe) + kSecureHeld + "@PJL SET OVJOBID = " + quotedSafe +
                "@PJL SET OVSECTIONNAME = " + quotedSafe + "@PJL SET BOXHOLDTYPE = PRIVATE\n" +
                "@PJL SET OVUSERNAME = " + quotedSafe);
  const std::string stored =
      "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 5\n@PJL SET BOXFILENAME = " + quotedSafe;
  EXPECT_EQ(
      header({{"WaitMode", "store"}, {kBoxNumber, nibbles("5")}, {kBoxFileName, nibbles(value)}}),
      commonLines() + stored);
  EXPECT_EQ(header({{"WaitMode", "store"},
                    {kBoxNumber, nibbles("5")},
                    {kBoxFileName, ""},
                    {kJobName, value}}),
            commonLines(safe) + stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuotedValue, testing::ValuesIn(kQuotedCases), CaseName{});

TEST(Header, PublicUserPasswordIsASetting) {
  const std::string bytes = header({{"OVAuthentication", "true"}}, {"s3cret", "9.9.9"});
  EXPECT_NE(bytes.find("@PJL COMMENT \"Driver version : 9.9.9\"\n"), std::string::npos);
  EXPECT_NE(bytes.find("@PJL SET OVUSERKEY = \"s3cret\"\n"), std::string::npos);
  // A replaced password must not leave the built-in one anywhere in the header.
  EXPECT_EQ(bytes.find("Tarvel"), std::string::npos);
}

TEST(Header, ConfiguredSettingsAreTheBuiltInDefaults) {
  // The other tests pass these two values by hand; this one ties them to the configured defaults.
  const HeaderSettings settings = HeaderSettings::configured();
  EXPECT_EQ(settings.publicUserPassword, "Tarvel");
  EXPECT_EQ(settings.driverVersion, "3.4.0");
}

struct NormalizeCase {
  const char* name;
  std::optional<std::string_view> text;
  // No value means that normalising gave nothing, which differs from the empty text that an empty
  // input yields.
  std::optional<std::string> nfc;
};

class Normalize : public testing::TestWithParam<NormalizeCase> {};

TEST_P(Normalize, GivesFormCOrNothing) {
  EXPECT_EQ(OVUTF8Normalize(GetParam().text), GetParam().nfc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Normalize,
    testing::Values(NormalizeCase{"noText", std::nullopt, std::nullopt},
                    NormalizeCase{"empty", "", ""}, NormalizeCase{"plain", "plain", "plain"},
                    NormalizeCase{"eAndCombiningAcute", "e\xCC\x81", "\xC3\xA9"},
                    NormalizeCase{"kaAndCombiningDakuten", "\xE3\x81\x8B\xE3\x82\x99",
                                  "\xE3\x81\x8C"},
                    NormalizeCase{"ligatureKept", "\xEF\xAC\x81", "\xEF\xAC\x81"},
                    NormalizeCase{"cutShort", "\xC3", std::nullopt},
                    NormalizeCase{"surrogate", "\xED\xA0\x80", std::nullopt}),
    CaseName{});

std::string repeated(std::string_view text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

TEST(Normalize, LongTextsAndMixedAscii) {
  // Results shorter than their source in UTF-16 and in UTF-8, beyond any small fixed buffer.
  const std::string decomposed = repeated("ae\xCC\x81 ", 3000);
  // Each repeat shrinks from 5 to 4 bytes in UTF-8 and from 4 to 3 units in UTF-16, so 15000 bytes
  // become 12000.
  EXPECT_EQ(OVUTF8Normalize(decomposed), repeated("a\xC3\xA9 ", 3000));
  const std::string ascii = repeated("plain text ", 3000);
  EXPECT_EQ(OVUTF8Normalize(ascii), ascii);
}

// ICU's library as this build names it, and libraries that are not it (absent, or without the
// normaliser's entry points): only the first normalises, the others give nothing.
struct IcuLibraryCase {
  const char* name;
  const char* library;
  bool available;
};

class IcuLibrary : public testing::TestWithParam<IcuLibraryCase> {};

TEST_P(IcuLibrary, NormalisesOnlyWhenItsEntryPointsAreFound) {
  const detail::IcuNormalizer icu{GetParam().library};
  EXPECT_EQ(icu.available(), GetParam().available);
  const auto expected =
      GetParam().available ? std::optional<std::string>{"\xC3\xA9t\xC3\xA9"} : std::nullopt;
  EXPECT_EQ(icu.toNfc("e\xCC\x81te\xCC\x81"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, IcuLibrary,
    testing::Values(IcuLibraryCase{"thisBuildsIcu", detail::kIcuLibrary, true},
                    IcuLibraryCase{"absentLibrary", "libvezel4-no-such-library.so", false},
                    IcuLibraryCase{"libraryWithoutTheNormaliser", "libc.so.6", false}),
    CaseName{});

TEST(OutputPassword, WritesExactlyTheGivenBytes) {
  std::string bytes;
  StringSink sink{bytes};
  Output out{sink};
  const std::string data = "\0\"\n"s;
  // Passed with its length, since the value contains a NUL. Unlike names, a password is written
  // unchanged, quote and LF included; only the surrounding quotes and the final LF are added.
  OutputPassword(out, "@PJL SET HOLDKEY = ", {data.data(), data.size()});
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(bytes, "@PJL SET HOLDKEY = \"\0\"\n\"\n"s);
}

}  // namespace
}  // namespace vezel4::filter
