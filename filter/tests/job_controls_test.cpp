// The job controls as every client can ask for them, through the whole filter on the product PPD:
// typed values against the Security page's own encoded values, job-password, the refusals, the
// job's title and user, the queue's defaults.
#include "filter/job_controls.h"
#include "test_support/case_name.h"

#include <pwd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/options.h"
#include "filter/filter.h"
#include "security/edit_text.h"
#include "security/security_values.h"

namespace vezel4::filter {
namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Prefix of the option names that carry the Security page's values; a field name is appended to
// it, as in kKey + "secureName". The expected refusal messages below spell the prefix out in full,
// so changing it here means changing those texts too.
const std::string kKey = "local.orvane.printers.vezel4.";
// Read and never written by these tests: QueueDefaults edits a copy of the text and hands the
// copy's path to runWith instead.
const std::string kProductPpd = VEZEL4_PRODUCT_PPD;

// Everything a run leaves behind. The status starts at -1, which is neither the 0 of a printed job
// nor the 1 of a refused one, so a Result that no run has filled in cannot pass for either.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the whole filter in memory on a fixed two-line PostScript job, so a difference between two
// outputs comes from the options, the PPD, the user or the title. The arguments follow the CUPS
// order of job id, user, title, copies and options; there is no sixth one naming a file, and the
// job comes from the MemorySource. Both sinks write into the strings of the Result that is
// returned, so output and messages can be checked apart.
Result runWith(const Options& options, const std::string& ppd = kProductPpd,
               std::string_view user = "ann", std::string_view title = "Report") {
  // Needs a name of its own: the argument vector holds string views, and a view of a temporary
  // string would dangle before runFilter reads it.
  const std::string optionText = cupsapi::optionString(options);
  const std::vector<std::string_view> arguments{"3", user, title, "1", optionText};
  MemorySource source{"%!PS\nshowpage\n"};
  Result result;
  StringSink out{result.out};
  StringSink err{result.err};
  FilterConfig config;
  config.header = {"Tarvel", "3.4.0"};
  // The source and sinks are locals of this function, so the run has to be complete when the call
  // returns; the Result is handed back only after that.
  result.status = runFilter(arguments, ppd.c_str(), {source, out, err}, config);
  return result;
}

// The header lines after OVCOE of a job that printed; the whole header is in `full`.
std::string modeLines(const Result& r) {
  // The line feed belongs to the marker, so the returned text begins at the next line, and it ends
  // just before the ENTER LANGUAGE line. The last mode line therefore keeps its own line feed,
  // which the expected texts include.
  const std::string start = "@PJL SET OVCOE = 72\n";
  const auto from = r.out.find(start);
  const auto to = r.out.find("@PJL ENTER LANGUAGE");
  // A refused job has no output and ends here. The placeholder equals no real header, so a
  // comparison fails with a readable text and the subtraction below never works with npos.
  if (from == std::string::npos || to == std::string::npos) return "(no header)";
  // The second argument of substr is a length, hence both the start and the marker's size are
  // taken off. The ENTER LANGUAGE line has to come after OVCOE: in the other order the unsigned
  // difference would wrap and return the rest of the job.
  return r.out.substr(from + start.size(), to - from - start.size());
}

// --- The Security page's own values, made by its own save helpers -----------------------------

enum class Field { kName, kNumber, kPassword };

// The value the Security page stores for the text `typed` in a field of `kind`: the field holds
// its text in NFC, names go as nibble text, the number through the number entry point, passwords
// as password text under key id 4, sub-id 0.
std::string panelStored(const std::string& key, const std::string& typed, Field kind) {
  // Normalising comes before the choice of kind, so each branch stores composed text: "Cafe"
  // followed by U+0301 goes on as "Café", whose last letter is the two bytes C3 A9 that the box
  // file name case expects.
  const cf::StringRef text =
      security::stringConvertNormalize(cf::String::createWithUTF8(typed).get());
  // A new dictionary for each call, so the value read back below can only be the one the save
  // helper has just put there.
  const auto model = cf::MutableDictionary::create();
  if (kind == Field::kPassword) {
    security::SaveEditTextPassword(model.get(), key, security::kPasswordKeyId,
                                   security::kPasswordKeySubId, text.get());
  } else if (kind == Field::kNumber) {
    // The only route for a number field, and the caller must pass the digits as the page would:
    // the 0042 case passes "42". The case with box number 999999999 goes through name() instead,
    // and the filter has to accept that form as well.
    security::SaveEditTextNumber(model.get(), key, text.get());
  } else {
    security::SaveEditText(model.get(), key, text.get());
  }
  // The lookup yields null when the helper stored nothing or something other than a string.
  // EXPECT_NE records that but does not leave the function, so the return below has to test the
  // pointer again; the empty string then lets the caller carry on.
  const auto* stored = cf::as<cf::String>(model->getValue(key));
  EXPECT_NE(stored, nullptr) << key;
  return stored != nullptr ? stored->utf8() : std::string{};
}

// Adds the prefix and stores the text the way a name field does. The filter has to undo this
// encoding: a case that wants the identifier 1234 in the header passes name("secureName", "1234"),
// while the bare text 1234 under the same key is one of the refusals.
std::string name(const std::string& field, const std::string& typed) {
  return panelStored(kKey + field, typed, Field::kName);
}
// The same for password fields. The result already holds the encrypted password, whereas a typed
// password is encrypted during the filter run. The comparison in TypedValues thus works only as
// long as equal passwords give equal cipher bytes.
std::string password(const std::string& field, const std::string& typed) {
  return panelStored(kKey + field, typed, Field::kPassword);
}

// One job asked for in two ways. The two lists may differ in length and in keys; what counts is
// that the filter turns both into the same output.
struct Equivalence {
  const char* name;
  Options typed;       // as a PPD-driven dialog or lp sends them
  Options panel;       // what the Security page sends for the same entries
  // Guards against both runs leaving out the control in the same way, which comparing them with
  // each other would not show. Where a password is involved the text stops at the opening quote of
  // the key line: the cipher bytes after it are covered by the comparison of the two outputs.
  std::string expect;  // a line the header must hold
};

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the object instead of the case name.
void PrintTo(const Equivalence& c, std::ostream* os) { *os << c.name; }

class TypedValues : public testing::TestWithParam<Equivalence> {};

TEST_P(TypedValues, GiveTheHeaderThatThePanelsEncodedValuesGive) {
  const Equivalence& c = GetParam();
  const Result typed = runWith(c.typed);
  const Result panel = runWith(c.panel);
  // Checked first and with ASSERT: if the panel's job were refused its output would be empty, and
  // a typed job refused as well would then match it.
  ASSERT_EQ(panel.status, 0) << panel.err;
  EXPECT_EQ(typed.status, 0);
  // Typed values have to pass without any message, so even a warning on a job that prints fails
  // the case.
  EXPECT_EQ(typed.err, "");
  // The whole output is compared, not only the mode lines, so nothing in it may depend on the time
  // or on chance: the two runs follow one another.
  EXPECT_EQ(typed.out, panel.out);
  EXPECT_NE(modeLines(typed).find(c.expect), std::string::npos) << modeLines(typed);
}

const std::string kSecurePassword = "pa55word";  // 8: the whole field
// 44 characters with blanks and an ampersand. It has to survive being written into the option
// string and read back, and the user password field has to take it, whereas the secure print
// password is refused from the ninth character on.
const std::string kUserPassword = "Pw with blanks & more than eight characters!";

// Some cases pin down which value wins. In ThePanelsEncodedValuesWin the stored identifier 1234
// beats the typed 9999, and the stored user type public beats a typed user name. A job-password
// turns WaitMode=normal into secure print, and a typed OVSecureID then replaces the job's user as
// identifier. With OVUserName=None the user is public and the typed user password has no effect.
// Fifteen ideographs count 2 each and fill the file name's 30 exactly; the refusals hold the
// counterpart with sixteen.
INSTANTIATE_TEST_SUITE_P(
    Filter, TypedValues,
    testing::Values(
        Equivalence{"SecurePrint",
                    {{"WaitMode", "secure"},
                     {"OVSecureID", "Custom.1234"},
                     {"OVSecurePassword", "Custom." + kSecurePassword}},
                    {{"WaitMode", "secure"},
                     {kKey + "secureName", name("secureName", "1234")},
                     {kKey + "secureKey", password("secureKey", kSecurePassword)}},
                    "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET OVJOBID = "
                    "\"1234\"\n@PJL SET HOLDKEY = \""},
        Equivalence{
            "SecurePrintWithoutPasswordAndTheCustomKeywordInAnyCase",
            {{"WaitMode", "secure"}, {"OVSecureID", "cUSTOM.A b~"}, {"OVSecurePassword", "None"}},
            {{"WaitMode", "secure"}, {kKey + "secureName", name("secureName", "A b~")}},
            "@PJL SET OVJOBID = \"A b~\"\n"},
        Equivalence{"BoxNumberWithoutItsLeadingZerosAndFileNameInNfc",
                    {{"WaitMode", "store"},
                     {"OVBoxNumber", "Custom.0042"},
                     {"OVBoxFileName", "Custom.Cafe\xCC\x81"}},
                    // The page's print step hands 0042 on as 42.
                    {{"WaitMode", "store"},
                     {kKey + "boxNumber", panelStored(kKey + "boxNumber", "42", Field::kNumber)},
                     {kKey + "boxFileName", name("boxFileName", "Cafe\xCC\x81")}},
                    "@PJL SET BOXNUM = 42\n@PJL SET BOXFILENAME = \"Caf\xC3\xA9\"\n"},
        Equivalence{
            "FileNameOfFifteenIdeographsFillsItsThirtyUnits",
            {{"WaitMode", "storeprint"},
             {"OVBoxNumber", "Custom.999999999"},
             {"OVBoxFileName",
              "Custom."
              "\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87\xE6\x96\x99\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87"
              "\xE6\x96\x99\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87\xE6\x96\x99\xE4\xBC\x9A\xE8\xAD\xB0"
              "\xE8\xB3\x87"}},
            {{"WaitMode", "storeprint"},
             {kKey + "boxNumber", name("boxNumber", "999999999")},
             {kKey + "boxFileName", name("boxFileName",
                                         "\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87\xE6\x96\x99\xE4\xBC"
                                         "\x9A\xE8\xAD\xB0\xE8\xB3\x87"
                                         "\xE6\x96\x99\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87\xE6\x96"
                                         "\x99\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87")}},
            "@PJL SET BOXHOLD = STOREANDPRINT\n@PJL SET BOXNUM = 999999999\n"},
        Equivalence{"AccountTrack",
                    {{"OVSectionManagement", "True"},
                     {"OVSectionName", "Custom.R&D 2"},
                     {"OVSectionPassword", "Custom.s3cr3t!?"}},
                    {{"OVSectionManagement", "True"},
                     {kKey + "sectionName", name("sectionName", "R&D 2")},
                     {kKey + "sectionKey", password("sectionKey", "s3cr3t!?")}},
                    "@PJL SET OVSECTIONNAME = \"R&D 2\"\n@PJL SET OVSECTIONKEY = \""},
        // GTK sends a boolean option that is on as its bare name, one that is off with "no".
        Equivalence{"PrivateUserByTheTypedNameAndTheBooleansAsGtkSendsThem",
                    {{"OVAuthentication", "true"},
                     {"OVSectionManagement", "false"},
                     {"OVUserName", "Custom.M\xC3\xBCller"},
                     {"OVUserPassword", "Custom." + kUserPassword}},
                    {{"OVAuthentication", "True"},
                     {kKey + "userType", "private"},
                     {kKey + "userName", name("userName", "M\xC3\xBCller")},
                     {kKey + "userKey", password("userKey", kUserPassword)}},
                    "@PJL SET BOXHOLDTYPE = PRIVATE\n@PJL SET OVUSERNAME = \"M\xC3\xBC"
                    "ller\"\n@PJL SET OVUSERKEY = \""},
        Equivalence{"PublicUserWithoutATypedName",
                    {{"OVAuthentication", "True"},
                     {"OVUserName", "None"},
                     {"OVUserPassword", "Custom.ignored"}},
                    {{"OVAuthentication", "True"}, {kKey + "userType", "public"}},
                    "@PJL SET OVUSERNAME = \"Public\"\n@PJL SET OVUSERKEY = \"Tarvel\"\n"},
        Equivalence{"ThePanelsEncodedValuesWin",
                    {{"WaitMode", "secure"},
                     {"OVSecureID", "Custom.9999"},
                     {kKey + "secureName", name("secureName", "1234")},
                     {"OVAuthentication", "True"},
                     {"OVUserName", "Custom.typed"},
                     {kKey + "userType", "public"}},
                    {{"WaitMode", "secure"},
                     {kKey + "secureName", name("secureName", "1234")},
                     {"OVAuthentication", "True"},
                     {kKey + "userType", "public"}},
                    "@PJL SET OVJOBID = \"1234\"\n"},
        // PIN printing: the PIN is the password, the job's user the identifier.
        Equivalence{"JobPasswordIsSecurePrintUnderTheUsersName",
                    {{"job-password", "4711"}},
                    {{"WaitMode", "secure"},
                     {kKey + "secureName", name("secureName", "ann")},
                     {kKey + "secureKey", password("secureKey", "4711")}},
                    "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET OVJOBID = "
                    "\"ann\"\n@PJL SET HOLDKEY = \""},
        Equivalence{"JobPasswordWithATypedIdentifier",
                    {{"job-password", "4711"},
                     {"job-password-encryption", "none"},
                     {"WaitMode", "normal"},
                     {"OVSecureID", "Custom.77"}},
                    {{"WaitMode", "secure"},
                     {kKey + "secureName", name("secureName", "77")},
                     {kKey + "secureKey", password("secureKey", "4711")}},
                    "@PJL SET OVJOBID = \"77\"\n@PJL SET HOLDKEY = \""},
        // cupsd writes an octet string in hex only when its first byte is a control byte: text in
        // that form of printable bytes is the PIN as typed.
        Equivalence{"JobPasswordThatOnlyLooksLikeHex",
                    {{"job-password", "<41>"}},
                    {{"WaitMode", "secure"},
                     {kKey + "secureName", name("secureName", "ann")},
                     {kKey + "secureKey", password("secureKey", "<41>")}},
                    "@PJL SET OVJOBID = \"ann\"\n@PJL SET HOLDKEY = \""}),
    testing_support::CaseName{});

// A plain TEST may share the name TypedValues: the parameterised suite is registered with its
// prefix, as Filter/TypedValues, and this one uses the default fixture, so it has no parameter to
// read.
TEST(TypedValues, TheSecurePrintPasswordIsSentAsCipherBytesOnly) {
  const Result r = runWith({{"WaitMode", "secure"},
                            {"OVSecureID", "Custom.1234"},
                            {"OVSecurePassword", "Custom." + kSecurePassword}});
  ASSERT_EQ(r.status, 0);
  // Searches the whole output, so the typed password may not turn up in a comment or another
  // header line either.
  EXPECT_EQ(r.out.find(kSecurePassword), std::string::npos);
  const std::string lines = modeLines(r);
  const std::string prefix = "@PJL SET HOLDKEY = \"";
  // ASSERT, because the arithmetic below would work with npos if the line were missing.
  ASSERT_NE(lines.find(prefix), std::string::npos);
  // Counts everything from behind the opening quote to the end of the mode lines: 72 + 2 = 74.
  // This holds only while HOLDKEY is the last line before ENTER LANGUAGE; a header line added
  // after it would change the count.
  EXPECT_EQ(lines.size() - lines.find(prefix) - prefix.size(), 72u + 2u)
      << "72 cipher bytes, the quote and LF";
}

// --- Refusals ------------------------------------------------------------------------------------

struct Refusal {
  // Shown by PrintTo when a case fails. googletest also wants the names it builds for the cases of
  // one suite to be unique and free of blanks and punctuation.
  const char* name;
  Options options;
  // The message without the "ERROR: " in front and the line feed behind, which the test adds.
  std::string error;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refused : public testing::TestWithParam<Refusal> {};

// Three conditions make a refusal: status 1, no output at all, so the printer never receives half
// a job, and exactly one message line. The loop then checks that the message does not give away a
// password.
TEST_P(Refused, BeforeTheFirstByteWithOneLineThatNamesTheOption) {
  const Refusal& c = GetParam();
  const Result r = runWith(c.options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Compares the whole error text, so a second line, even a harmless one, fails the case.
  EXPECT_EQ(r.err, "ERROR: " + c.error + "\n");
  // Picks the options whose value is secret: "Password" matches the typed ones such as
  // OVSecurePassword, "Key" the stored ones such as secureKey. job-password is in lower case and
  // has to be named. job-password-encryption matches none of the three, rightly so, since its
  // message quotes the value md5.
  for (const auto& [key, value] : c.options) {
    if (key.find("Password") != std::string::npos || key.find("Key") != std::string::npos ||
        key == "job-password") {
      // Cuts off the "Custom." of a typed value: "Custom.pw" leaves "pw". A value without a dot,
      // such as hunter2, stays whole, because npos + 1 wraps to 0. A case must not use an empty
      // secret, since an empty text is found in every message, nor one that its message contains
      // anyway, such as the 1234 of the "for example" texts.
      EXPECT_EQ(r.err.find(value.substr(value.find('.') + 1)), std::string::npos)
          << "the message shows " << key;
    }
  }
}

// Fits only jobs that write the mode in lower case: the message repeats the value as sent, so the
// case with WaitMode=SECURE carries its own text.
const std::string kNeedsId =
    "WaitMode=secure: needs a secure print identifier, OVSecureID (or "
    "local.orvane.printers.vezel4.secureName)";
// End of the message for the secure print identifier, the account name, their passwords and the
// PIN. It follows both the wording for typed values and the one for stored values that decode to a
// forbidden character.
const std::string kAsciiField =
    "(it takes ASCII letters, digits, blanks and punctuation but the quotation mark and the plus "
    "sign)";
// The same for the box file name and the user name, the two fields that also take text beyond
// ASCII.
const std::string kWideField =
    "(it takes every character but control characters, the line and paragraph separators, the "
    "quotation mark and the "
    "plus sign)";
// 288 characters, the full length of a password text. The case that uses it drops the first one,
// so with 287 left only the length is wrong.
const std::string kPasswordText = std::string(287, '3') + "1";

// Each case is meant to break a single rule. The foreign pair sits in a text of 140 + 2 + 146 =
// 288 characters, so its length is right; sixteen ideographs are 32 wide where 30 fit; nine
// characters exceed a field of 8. Typed values are checked even when the job does not use them: a
// bad OVUserPassword is refused without OVAuthentication, and a quote in OVBoxFileName without a
// box mode. The cases with a bad stored value switch on the control that reads it.
INSTANTIATE_TEST_SUITE_P(
    Filter, Refused,
    testing::Values(
        Refusal{"UnknownOutputMode",
                {{"WaitMode", "securee"}},
                "WaitMode: securee is no output mode of this printer (normal, secure, store, "
                "storeprint, wait, proofmode)"},
        Refusal{"SecurePrintWithoutIdentifier",
                {{"WaitMode", "secure"}, {"OVSecurePassword", "Custom.pw"}},
                kNeedsId},
        Refusal{"SecurePrintWithAnEmptyIdentifier",
                {{"WaitMode", "SECURE"}, {kKey + "secureName", ""}},
                "WaitMode=SECURE: needs a secure print identifier, OVSecureID (or "
                "local.orvane.printers.vezel4.secureName)"},
        Refusal{"SecurePrintWithAnEmptyTypedIdentifier",
                {{"WaitMode", "secure"}, {"OVSecureID", "Custom."}},
                kNeedsId},
        Refusal{"BoxModeWithoutNumber",
                {{"WaitMode", "storeprint"}, {"OVBoxFileName", "Custom.Minutes"}},
                "WaitMode=storeprint: needs a box number, OVBoxNumber (or "
                "local.orvane.printers.vezel4.boxNumber)"},
        Refusal{"BoxZeroTyped",
                {{"WaitMode", "store"}, {"OVBoxNumber", "Custom.000"}},
                "WaitMode=store: box number 0: there is no document box 0"},
        Refusal{"BoxZeroEncoded",
                {{"WaitMode", "store"}, {kKey + "boxNumber", "30"}},
                "WaitMode=store: box number 0: there is no document box 0"},
        Refusal{"PrivateUserWithoutName",
                {{"OVAuthentication", "True"}, {kKey + "userType", "private"}},
                "OVAuthentication with a private user: needs a user name, OVUserName (or "
                "local.orvane.printers.vezel4.userName)"},
        Refusal{"UnknownUserType",
                {{"OVAuthentication", "True"}, {kKey + "userType", "guest"}},
                "local.orvane.printers.vezel4.userType: guest is neither public nor private"},
        Refusal{"OnOffOptionThatIsNeither",
                {{"OVSectionManagement", "yes"}},
                "OVSectionManagement: yes is neither True nor False"},
        Refusal{"PasswordTextOneCharacterShort",
                {{"WaitMode", "secure"},
                 {kKey + "secureName", "31"},
                 {kKey + "secureKey", kPasswordText.substr(1)}},
                "local.orvane.printers.vezel4.secureKey: is not a password text (vezel4-codec "
                "encode-password makes it)"},
        Refusal{"PasswordTextWithAForeignPair",
                {{"OVSectionManagement", "True"},
                 {kKey + "sectionKey", std::string(140, '3') + "4a" + std::string(146, '3')}},
                "local.orvane.printers.vezel4.sectionKey: is not a password text (vezel4-codec "
                "encode-password makes it)"},
        Refusal{"EncodedValueThatIsNoNibbleText",
                {{"WaitMode", "secure"}, {kKey + "secureName", "3132A4"}},
                "local.orvane.printers.vezel4.secureName: is not nibble text (vezel4-codec encode "
                "makes it)"},
        Refusal{"EncodedValueOfOddLength",
                {{"WaitMode", "store"}, {kKey + "boxNumber", "313"}},
                "local.orvane.printers.vezel4.boxNumber: is not nibble text (vezel4-codec encode "
                "makes it)"},
        Refusal{"EncodedValueThatIsNoUtf8",
                {{"WaitMode", "secure"}, {kKey + "secureName", "?0"}},
                "local.orvane.printers.vezel4.secureName: does not decode to UTF-8 text"},
        // The identifier typed plain: the header would read "1234" as the nibble text of "\x1\x3\x4".
        Refusal{"EncodedValueWithCharactersItsFieldDoesNotTake",
                {{"WaitMode", "secure"}, {kKey + "secureName", "1234"}},
                "local.orvane.printers.vezel4.secureName: decodes to a text that holds a character "
                "the field does not take " +
                    kAsciiField},
        Refusal{"EncodedNonAsciiAccountName",
                {{"OVSectionManagement", "True"}, {kKey + "sectionName", "56656>74657320>282:<"}},
                "local.orvane.printers.vezel4.sectionName: decodes to a text that holds a "
                "character the field does not take " +
                    kAsciiField},
        Refusal{"TypedValueWithoutTheCustomKeyword",
                {{"WaitMode", "secure"}, {"OVSecureID", "1234"}},
                "OVSecureID: must be None or Custom.TEXT with the text as typed (for example "
                "OVSecureID=Custom.1234)"},
        Refusal{"TypedPasswordWithoutTheCustomKeyword",
                {{"OVUserPassword", "hunter2"}},
                "OVUserPassword: must be None or Custom.TEXT with the text as typed (for example "
                "OVUserPassword=Custom.1234)"},
        Refusal{"TypedPlusSign",
                {{"WaitMode", "secure"}, {"OVSecureID", "Custom.12+4"}},
                "OVSecureID: holds a character the field does not take " + kAsciiField},
        Refusal{"TypedLetterInTheBoxNumber",
                {{"WaitMode", "store"}, {"OVBoxNumber", "Custom.12a4"}},
                "OVBoxNumber: holds a character the field does not take (it takes the digits 0-9 "
                "only)"},
        Refusal{"TypedQuoteInTheFileName",
                {{"OVBoxFileName", "Custom.a\"b"}},
                "OVBoxFileName: holds a character the field does not take " + kWideField},
        // What the header's quoted line cannot carry is refused, never dropped: a C0 or C1
        // control, DEL, a line or paragraph separator, typed or stored.
        Refusal{"TypedLineEndInTheFileName",
                {{"OVBoxFileName", "Custom.a\nb"}},
                "OVBoxFileName: holds a character the field does not take " + kWideField},
        Refusal{"TypedTabInTheUserName",
                {{"OVAuthentication", "True"}, {"OVUserName", "Custom.j\tdoe"}},
                "OVUserName: holds a character the field does not take " + kWideField},
        Refusal{"TypedC1ControlInTheUserName",
                {{"OVAuthentication", "True"},
                 {"OVUserName",
                  "Custom.j\xC2\x9B"
                  "2J"}},
                "OVUserName: holds a character the field does not take " + kWideField},
        Refusal{"TypedLineSeparatorInTheFileName",
                {{"OVBoxFileName",
                  "Custom.a\xE2\x80\xA8"
                  "b"}},
                "OVBoxFileName: holds a character the field does not take " + kWideField},
        // "a" LF "b" and ESC "[2J" as the Security page stores them (nibble text).
        Refusal{
            "StoredLineEndInTheFileName",
            {{"WaitMode", "store"}, {kKey + "boxNumber", "35"}, {kKey + "boxFileName", "610:62"}},
            "local.orvane.printers.vezel4.boxFileName: decodes to a text that holds a character "
            "the field does not take " +
                kWideField},
        Refusal{"StoredEscapeInTheUserName",
                {{"OVAuthentication", "True"},
                 {kKey + "userType", "private"},
                 {kKey + "userName", "1;5;324:"}},
                "local.orvane.printers.vezel4.userName: decodes to a text that holds a character "
                "the field does not take " +
                    kWideField},
        Refusal{"TypedNameOneWider",
                {{"OVSectionName", "Custom.123456789"}},
                "OVSectionName: is 9 wide, the field takes 8 (a wide character counts 2)"},
        Refusal{"TypedIdeographsWiderThanTheFileName",
                {{"OVBoxFileName",
                  "Custom."
                  "\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87\xE6\x96\x99\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3"
                  "\x87\xE6\x96\x99"
                  "\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87\xE6\x96\x99\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3"
                  "\x87\xE6\x96\x99"}},
                "OVBoxFileName: is 32 wide, the field takes 30 (a wide character counts 2)"},
        Refusal{"TypedPasswordTooLong",
                {{"OVSecurePassword", "Custom.123456789"}},
                "OVSecurePassword: is longer than the field's 8 characters"},
        Refusal{"TypedNonAsciiPassword",
                {{"OVSectionPassword", "Custom.pa\xC3\x9F"}},
                "OVSectionPassword: holds a character the field does not take " + kAsciiField},
        Refusal{"JobPasswordEncrypted",
                {{"job-password", "abcd"}, {"job-password-encryption", "md5"}},
                "job-password-encryption: md5: only a PIN sent unencrypted (none) can become the "
                "secure print password"},
        Refusal{"JobPasswordWithABoxMode",
                {{"job-password", "1234"}, {"WaitMode", "storeprint"}, {"OVBoxNumber", "Custom.5"}},
                "job-password: a PIN makes the job secure print, which WaitMode=storeprint (a "
                "document box) cannot be"},
        Refusal{"JobPasswordTooLong",
                {{"job-password", "123456789"}},
                "job-password: the PIN is longer than the field's 8 characters"},
        Refusal{"JobPasswordWithAPlusSign",
                {{"job-password", "12+4"}},
                "job-password: the PIN holds a character the field does not take " + kAsciiField},
        // An octet string that begins with a control byte, as cupsd hands it on: its bytes count.
        Refusal{"JobPasswordOfControlBytesInHex",
                {{"job-password", "<0101>"}},
                "job-password: the PIN holds a character the field does not take " + kAsciiField},
        Refusal{"JobPasswordOfANulInHex",
                {{"job-password", "<00>"}},
                "job-password: the PIN holds a character the field does not take " + kAsciiField},
        Refusal{"JobPasswordOfEscapesInHex",
                {{"job-password", "<1B1B1B1B1B1B>"}},
                "job-password: the PIN holds a character the field does not take " + kAsciiField},
        Refusal{"JobPasswordWithAControlByteAfterTheFirst",
                {{"job-password", "12\x7F"}},
                "job-password: the PIN holds a character the field does not take " + kAsciiField},
        // Standard attributes that no PPD option would take as sent, or that ask for other than
        // what the job names itself.
        Refusal{"PaperSourceOnItsOwn",
                {{"media-source", "tray-1"}},
                "media-source: tray-1 reaches this printer only inside media-col, or as the option "
                "InputSlot "
                "(lp -o InputSlot=CHOICE; lpoptions -l lists the choices)"},
        Refusal{"PaperTypeOnItsOwn",
                {{"media-type", "labels"}, {"InputSlot", "Tray1"}},
                "media-type: labels reaches this printer only inside media-col, or as the option "
                "MediaType "
                "(lp -o MediaType=CHOICE; lpoptions -l lists the choices)"},
        Refusal{"ResolutionThePrinterHasNot",
                {{"printer-resolution", "300x300dpi"}},
                "printer-resolution: 300x300dpi is no resolution of this printer (600x600dpi, "
                "1200x1200dpi)"},
        Refusal{"ResolutionOtherThanTheJobsOwn",
                {{"printer-resolution", "600x600dpi"}, {"Resolution", "1200dpi"}},
                "printer-resolution: 600x600dpi differs from Resolution=1200dpi (set by the job or "
                "as a default of the "
                "queue): ask for one of them"}),
    testing_support::CaseName{});

// The same attributes where the PPD takes them: they print, and the header is that of the job
// without them.
TEST(StandardRequests, PrintWhereThePpdTakesThem) {
  // Only the lines after OVCOE are compared. Should this reference job itself be refused, the text
  // would be "(no header)", and the status check in the loop is what keeps two refused jobs from
  // counting as equal.
  const std::string plain = modeLines(runWith({}));
  // Counterparts of the refusals above: media-source is refused on its own and accepted next to
  // InputSlot, and media-type needs MediaType in the same way. A resolution the printer has may
  // stand alone or beside a Resolution that says the same.
  for (const Options& options :
       {Options{{"media-source", "tray-1"}, {"InputSlot", "Tray1"}},
        Options{{"media-type", "labels"}, {"MediaType", "Labels"}},
        Options{{"printer-resolution", "1200x1200dpi"}},
        Options{{"printer-resolution", "1200x1200dpi"}, {"Resolution", "1200dpi"}}}) {
    const Result r = runWith(options);
    EXPECT_EQ(r.status, 0) << cupsapi::optionString(options) << ": " << r.err;
    EXPECT_EQ(modeLines(r), plain) << cupsapi::optionString(options);
  }
}

// Stands outside the table because a Refusal cannot set the job's user. The name matters only
// because it would become the identifier: with a typed OVSecureID the job-password cases above
// print. The message therefore offers that option as the way out.
TEST(Refused, JobPasswordWhenTheUsersNameCannotBeTheIdentifier) {
  // 17 characters: one more than the identifier field takes.
  const Result r = runWith({{"job-password", "1234"}}, kProductPpd, "a.very.long.login");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "ERROR: job-password: secure print needs an identifier, and the job's user name does "
            "not fit the field: "
            "give one with OVSecureID=Custom.ID\n");
}

// --- The job's title and user --------------------------------------------------------------------

// An account whose GECOS field gives a full name other than its login name, or nothing.
std::optional<std::pair<std::string, std::string>> accountWithAFullName() {
  // Stays empty when no account qualifies, and the test that asks for one is then skipped.
  std::optional<std::pair<std::string, std::string>> found;
  ::setpwent();
  // Each call moves on to the next account and may overwrite the entry returned before, so
  // whatever is needed has to be copied within the same round. Null ends the walk, at the end of
  // the database or on an error.
  while (const passwd* entry = ::getpwent()) {
    const std::string gecos = entry->pw_gecos != nullptr ? entry->pw_gecos : "";
    // The full name is the part before the first comma: "Ann Example,Room 1" gives "Ann Example".
    // Without a comma find returns npos, and substr then takes the whole field.
    const std::string fullName = gecos.substr(0, gecos.find(','));
    // A full name equal to the login name would not show whether the filter looked it up or just
    // fell back. Names with a quotation mark are passed over because the header drops that
    // character, as the title test shows, and the expected line would not match.
    if (!fullName.empty() && fullName != entry->pw_name &&
        fullName.find('"') == std::string::npos) {
      found.emplace(entry->pw_name, fullName);
      // Leaves only the loop, so endpwent still runs and closes the database on this path too.
      break;
    }
  }
  ::endpwent();
  return found;
}

// Cuts out the part of the header in front of the one modeLines returns. Since it takes everything
// from JOBNAME up to OVCOE, a further line between the two names and OVCOE would also fail the
// comparisons.
std::string names(const Result& r) {
  const auto from = r.out.find("@PJL SET JOBNAME");
  const auto to = r.out.find("@PJL SET OVCOE");
  return from == std::string::npos || to == std::string::npos ? "(no names)"
                                                              : r.out.substr(from, to - from);
}

TEST(JobIdentity, TheJobsTitleAndUserStandInForAbsentNames) {
  // "ann" has no account: her login name is all the header can give.
  EXPECT_EQ(names(runWith({}, kProductPpd, "ann", "Q3 \"final\" report")),
            "@PJL SET JOBNAME = \"Q3 final report\"\n@PJL SET USERNAME = \"ann\"\n");
  // The names the job carries win.
  EXPECT_EQ(names(runWith({{"com.apple.print.JobInfo.PMJobName", "Own"},
                           {kKey + "loginName", "Ann Example"}})),
            "@PJL SET JOBNAME = \"Own\"\n@PJL SET USERNAME = \"Ann Example\"\n");
  // The title is also the box file name the box modes fall back to.
  const Result box =
      runWith({{"WaitMode", "store"}, {"OVBoxNumber", "Custom.3"}, {kKey + "boxFileName", ""}});
  // boxFileName is sent but empty, and that has to count as absent. "Report" is the default title
  // of runWith.
  EXPECT_NE(modeLines(box).find("@PJL SET BOXFILENAME = \"Report\"\n"), std::string::npos)
      << modeLines(box);
}

TEST(JobIdentity, TheUsersFullNameComesFromTheAccountDatabase) {
  const auto account = accountWithAFullName();
  // Ends the test here, so the uses of account below never touch an empty optional.
  if (!account) GTEST_SKIP() << "no account here has a full name other than its login name";
  // First the lookup alone, then the same account through the whole filter: if only the second
  // check fails, the fault lies in how the name reaches the header.
  EXPECT_EQ(accountFullName(account->first), account->second);
  EXPECT_EQ(names(runWith({}, kProductPpd, account->first)),
            "@PJL SET JOBNAME = \"Report\"\n@PJL SET USERNAME = \"" + account->second + "\"\n");
  // An unknown login is reported as no name rather than as an empty one.
  EXPECT_EQ(accountFullName("vezel4-no-such-account"), std::nullopt);
}

// --- The queue's defaults ------------------------------------------------------------------------

// The product PPD with other *Default lines, as lpadmin -o writes them into a queue's PPD.
class QueueDefaults : public testing::Test {
 protected:
  // Returns the path of a changed copy; the product PPD stays as it is. Each keyword must already
  // have a *Default line, since lines are replaced and never added.
  std::string queuePpd(const std::vector<std::pair<std::string, std::string>>& defaults) {
    std::ifstream in{kProductPpd, std::ios::binary};
    std::stringstream text;
    text << in.rdbuf();
    std::string ppd = text.str();
    for (const auto& [keyword, value] : defaults) {
      // The colon and blank are part of the search text, so a keyword that is only the beginning
      // of a longer one does not match the longer one's line.
      const std::string line = "*Default" + keyword + ": ";
      const auto at = ppd.find(line);
      // Names the missing keyword in the report. The test does not get far after that: replace
      // throws std::out_of_range for a position of npos.
      EXPECT_NE(at, std::string::npos) << keyword;
      // Replaces everything from the start of the line up to its line feed, which stays, so
      // nothing of the old value is left behind a shorter new one.
      ppd.replace(at, ppd.find('\n', at) - at, line + value);
    }
    // A file of each test's own: the tests may run at the same time.
    const std::string path = testing::TempDir() + "vezel4-queue-defaults-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                             std::to_string(paths_.size()) + ".ppd";
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before the filter opens it.
    std::ofstream{path, std::ios::binary} << ppd;
    // Added after the name is built: the number in the name is the count of files so far, which
    // keeps the second PPD of one test apart from the first.
    paths_.push_back(path);
    return path;
  }
  // googletest calls this even when the test has failed, so the copies do not pile up in the
  // temporary directory.
  void TearDown() override {
    for (const std::string& path : paths_) std::filesystem::remove(path);
  }

 private:
  std::vector<std::string> paths_;
};

TEST_F(QueueDefaults, AJobTakesThoseOfTheControlsItDoesNotCarry) {
  // Two queue defaults at once, tried first with a job that carries no options and then with one
  // that sets both otherwise. No user name is given anywhere, so switching on OVAuthentication by
  // default yields the public user.
  const std::string ppd = queuePpd({{"WaitMode", "wait"}, {"OVAuthentication", "True"}});
  EXPECT_EQ(modeLines(runWith({}, ppd)),
            "@PJL SET HOLD = OVWAITSTORE\n@PJL SET HOLDTYPE = PUBLIC\n"
            "@PJL SET BOXHOLDTYPE = PUBLIC\n@PJL SET OVUSERNAME = \"Public\"\n@PJL SET OVUSERKEY = "
            "\"Tarvel\"\n");
  // The job's own choices win in both directions: False has to remove the user lines that the
  // queue's True would bring, not merely leave the default standing.
  EXPECT_EQ(modeLines(runWith({{"WaitMode", "normal"}, {"OVAuthentication", "False"}}, ppd)),
            "@PJL SET HOLD = OFF\n");
  // The product's own defaults: normal printing, nothing else.
  EXPECT_EQ(modeLines(runWith({})), "@PJL SET HOLD = OFF\n");
}

TEST_F(QueueDefaults, ACustomDefaultIsTakenWhole) {
  // libcups keeps only 40 characters of a default choice; the *Default line has all of it.
  const std::string ppd =
      queuePpd({{"WaitMode", "secure"},
                {"OVSecureID", "Custom.ID-0123456789ab"},
                {"OVUserName", "Custom.A name longer than forty characters, all the same"}});
  // The identifier has 15 characters and fits its field of 16. The queue's OVUserName leaves no
  // trace here, because OVAuthentication is still off.
  EXPECT_EQ(
      modeLines(runWith({}, ppd)),
      "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET OVJOBID = \"ID-0123456789ab\"\n");
  // Once the job switches authentication on, the queue's user name is used. It has 49 characters,
  // 56 with "Custom.", so a value cut at 40 would lose its end and the line would not be found.
  EXPECT_NE(
      modeLines(runWith({{"OVAuthentication", "True"}}, ppd))
          .find("@PJL SET OVUSERNAME = \"A name longer than forty characters, all the same\"\n"),
      std::string::npos);
  // A default the job could not ask for is refused as the job's own would be.
  const std::string unusable = queuePpd({{"WaitMode", "store"}});
  // The job itself asks for nothing; the mode comes from the queue and no box number comes with
  // it. The message is the same as for a job that sent WaitMode=store.
  EXPECT_EQ(runWith({}, unusable).err,
            "ERROR: WaitMode=store: needs a box number, OVBoxNumber (or "
            "local.orvane.printers.vezel4.boxNumber)\n");
}

}  // namespace
}  // namespace vezel4::filter
