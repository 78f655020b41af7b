// How the Security page keeps its values in the model dictionary (nibble text, password text,
// the empty text left to the caller) and reads advanced security from the preference file.
#include "security/security_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "codec/cipher.h"
#include "codec/encoding.h"
#include "codec/key_table.h"
#include "toolkit/log.h"
#include "test_support.h"

namespace vezel4::security {
namespace {

using cf::str;
using testing::CaseName;
using testing::preferencePlist;
using testing::ScopedEnvironment;
using testing::ScopedPreferenceFile;
using testing::TemporaryFile;

constexpr const char* kKey = "local.orvane.printers.vezel4.userName";

// An absent key and a value that is no string both read as "(none)".
std::string stored(const cf::Dictionary& dictionary, std::string_view key = kKey) {
  const auto* value = cf::as<cf::String>(dictionary.getValue(key));
  return value != nullptr ? value->utf8() : "(none)";
}

// Null gets a text of its own so that a failure shows it apart from the empty string.
std::string text(const cf::StringRef& value) { return value != nullptr ? value->utf8() : "(null)"; }

// --- Names and numbers ---------------------------------------------------------------------------

struct SaveCase {
  std::string name;
  // An object rather than a string, so that a number can be a case too.
  cf::ObjectRef value;
  std::string stored;  // "(none)": nothing stored, the earlier value stays
};

class SaveEditTextCase : public ::testing::TestWithParam<SaveCase> {};

// Runs each case through both functions, as names and numbers share one format, first into a new
// dictionary and then over an earlier value.
TEST_P(SaveEditTextCase, StoresTheNibbleTextOfANonEmptyText) {
  const SaveCase& c = GetParam();
  for (const auto save : {&SaveEditText, &SaveEditTextNumber}) {
    const auto model = cf::MutableDictionary::create();
    save(model.get(), kKey, c.value.get());
    EXPECT_EQ(stored(*model), c.stored);
    // Storing never removes: an earlier value stays unless a new text replaces it.
    model->setValue(kKey, str("earlier"));
    save(model.get(), kKey, c.value.get());
    EXPECT_EQ(stored(*model), c.stored == "(none)" ? "earlier" : c.stored);
  }
}

// Each UTF-8 byte becomes two characters, high half first, each being 0x30 plus the half. The
// digit 1 is byte 31 and gives "31"; U+00E9 is C3 A9 and gives "<3:9", since 0x3C is "<" and 0x3A
// is ":". The last four cases store nothing, each for a reason of its own: no text, no value, no
// UTF-8 form, and a length of 1024 that the encoder refuses.
INSTANTIATE_TEST_SUITE_P(
    Values, SaveEditTextCase,
    ::testing::Values(SaveCase{"digits", str("1234"), "31323334"},
                      SaveCase{"leadingZerosKept", str("007"), "303037"},
                      SaveCase{"eAcute", str("\u00E9"), "<3:9"},
                      SaveCase{"numberFormattedAsText", cf::Number::create(42), "3432"},
                      SaveCase{"empty", str(""), "(none)"}, SaveCase{"null", nullptr, "(none)"},
                      SaveCase{"unpairedSurrogate", cf::String::createWithCharacters(u"a\xD800"),
                               "(none)"},
                      SaveCase{"longerThanTheEncodersTake", str(std::string(1024, 'a')), "(none)"}),
    CaseName{});

struct LoadCase {
  std::string name;
  cf::ObjectRef stored;  // null: the key is absent
  std::string loaded;    // "kept": the out value is left as it was
};

class LoadEditTextCase : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadEditTextCase, DecodesAStoredStringOrLeavesTheValue) {
  const LoadCase& c = GetParam();
  const auto model = cf::MutableDictionary::create();
  // A null case leaves the key out of the dictionary instead of storing a null.
  if (c.stored != nullptr) model->setValue(kKey, c.stored);
  for (const auto load : {&LoadEditText, &LoadEditTextNumber}) {
    // Preset anew for each function, so a load that writes nothing can be told from one that
    // writes the empty text.
    cf::StringRef out = str("kept");
    load(model.get(), kKey, &out);
    EXPECT_EQ(text(out), c.loaded);
  }
}

// The stored empty text does load and replaces the preset value, although saving never writes it.
// "?0" decodes to the single byte F0, which opens a four-byte UTF-8 sequence that never continues,
// so no string can be made of it. The number 1234 is not converted, and U+00E9 fails the ASCII
// step before any decoding.
INSTANTIATE_TEST_SUITE_P(Values, LoadEditTextCase,
                         ::testing::Values(LoadCase{"digits", str("31323334"), "1234"},
                                           LoadCase{"eAcute", str("<3:9"), "\u00E9"},
                                           LoadCase{"empty", str(""), ""},
                                           LoadCase{"absent", nullptr, "kept"},
                                           LoadCase{"noString", cf::Number::create(1234), "kept"},
                                           LoadCase{"notAscii", str("3\u00E9"), "kept"},
                                           LoadCase{"notUtf8OnceDecoded", str("?0"), "kept"}),
                         CaseName{});

// --- Passwords -----------------------------------------------------------------------------------

TEST(SaveEditTextPassword, StoresThePasswordTextOfKeyIdAndSubIdAndLoadsItBack) {
  const auto model = cf::MutableDictionary::create();
  SaveEditTextPassword(model.get(), kKey, kPasswordKeyId, kPasswordKeySubId, str("s3cret!").get());
  const std::string passwordText = stored(*model);
  // The length is that of password text; nibble text for these seven characters would have 14.
  EXPECT_EQ(passwordText.size(), codec::kPasswordTextLength);
  // The key pair is written out as 4 and 0, so a change to the constants, which would put stored
  // passwords under another key, fails here. The comparison also needs the built-in table to be
  // the installed one, and the same input to give the same text each time.
  EXPECT_EQ(passwordText,
            codec::OVCFStringEncodeWithEncrypt("s3cret!", 4, 0, codec::KeyTable::builtIn()));
  EXPECT_EQ(passwordText.find("s3cret"), std::string::npos);

  cf::StringRef out;
  LoadEditTextPassword(model.get(), kKey, kPasswordKeyId, kPasswordKeySubId, &out);
  EXPECT_EQ(text(out), "s3cret!");
  // Under another key the text does not come back.
  cf::StringRef other = str("kept");
  // Decoding under the wrong key may fail, leaving "kept", or may give some other text. The check
  // accepts both and rules out only the password itself.
  LoadEditTextPassword(model.get(), kKey, 1, 0, &other);
  EXPECT_NE(text(other), "s3cret!");

  // The empty text is left to the caller, like any other.
  SaveEditTextPassword(model.get(), kKey, kPasswordKeyId, kPasswordKeySubId, str("").get());
  // The password text from the first save is still there.
  EXPECT_EQ(stored(*model), passwordText);
}

TEST(SaveEditTextPassword, WithoutAKeyIdStoresNibbleText) {
  // One pair lacks the key id and the other the sub id; either gap alone has to switch the cipher
  // off.
  for (const auto& [id, subId] : {std::pair{kNoPasswordKey, 0U}, std::pair{4U, kNoPasswordKey}}) {
    const auto model = cf::MutableDictionary::create();
    SaveEditTextPassword(model.get(), kKey, id, subId, str("1234").get());
    EXPECT_EQ(stored(*model), "31323334");
    cf::StringRef out;
    // Loading gets the same incomplete pair, so it picks the nibble form as saving did.
    LoadEditTextPassword(model.get(), kKey, id, subId, &out);
    EXPECT_EQ(text(out), "1234");
  }
}

TEST(SaveEditTextPassword, AKeyTableThatCannotBeHadStoresNothingAndLogsNoReason) {
  // A provisioning file whose bad line quotes key material.
  const TemporaryFile provisioning{"key-table",
                                   "key 4 0 0123456789abcdeZ\nfallback 0000000000000000\n"};
  // Declared after the file, so it is destroyed first: the variable is restored before the file it
  // names goes away.
  const ScopedEnvironment table{"VEZEL4_KEY_TABLE", provisioning.path()};
  const auto model = cf::MutableDictionary::create();
  model->setValue(kKey, str("earlier"));
  // Starts after the setup, so it holds just what the save and the load below log.
  const toolkit::ScopedLogCapture log;
  SaveEditTextPassword(model.get(), kKey, kPasswordKeyId, kPasswordKeySubId, str("pw").get());
  EXPECT_EQ(stored(*model), "earlier");
  cf::StringRef out = str("kept");
  LoadEditTextPassword(model.get(), kKey, kPasswordKeyId, kPasswordKeySubId, &out);
  EXPECT_EQ(text(out), "kept");
  // The whole list is compared, so an extra line giving the reason would fail the test. One line
  // comes from the save and one from the load, as each asks for the table itself.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "[Security] no password key table: passwords are not stored",
                             "[Security] no password key table: passwords are not stored"}));
}

// --- The preference file -------------------------------------------------------------------------

struct PreferenceCase {
  std::string name;
  std::optional<std::string> file;   // nullopt: no file
  std::optional<std::string> value;  // what OVPropertyGetString finds for "OVAdvancedSecurity"
};

class PreferenceFile : public ::testing::TestWithParam<PreferenceCase> {};

// Goes through the real path lookup and file reader: the scope object writes the file, if the case
// has one, and names it in the environment.
TEST_P(PreferenceFile, GivesTheStringOfTheRootDictionary) {
  const PreferenceCase& c = GetParam();
  const ScopedPreferenceFile preferences{c.file};
  // Makes sure the test reads its own file and not the one the build names.
  EXPECT_EQ(securityPreferencesPath(), preferences.path());
  cf::StringRef out = str("untouched");
  EXPECT_EQ(OVPropertyGetString("OVAdvancedSecurity", &out), c.value.has_value());
  // On failure the preset text has to survive, so a caller can put a default in out before the
  // call.
  EXPECT_EQ(text(out), c.value.value_or("untouched"));
}

// "On" and "on" come back exactly as written, so telling them apart is left to the caller. The
// other cases stop at successive steps: no file, a file that does not parse, a root that is an
// array, a missing key, and a boolean where a string is needed.
INSTANTIATE_TEST_SUITE_P(
    Files, PreferenceFile,
    ::testing::Values(
        PreferenceCase{"on", preferencePlist("<key>OVAdvancedSecurity</key><string>On</string>"),
                       "On"},
        PreferenceCase{"otherCase",
                       preferencePlist("<key>OVAdvancedSecurity</key><string>on</string>"), "on"},
        PreferenceCase{"missingFile", std::nullopt, std::nullopt},
        PreferenceCase{"notAPropertyList", "OVAdvancedSecurity = On", std::nullopt},
        PreferenceCase{"rootIsNoDictionary",
                       "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>On</string>"
                       "</array></plist>",
                       std::nullopt},
        PreferenceCase{"keyAbsent", preferencePlist("<key>Other</key><string>On</string>"),
                       std::nullopt},
        PreferenceCase{"noString", preferencePlist("<key>OVAdvancedSecurity</key><true/>"),
                       std::nullopt}),
    CaseName{});

TEST(PreferenceFile, TheBuildSettingNamesItWhenTheVariableIsUnsetOrEmpty) {
  // The first value removes the variable and the second sets it to the empty text, which
  // securityPreferencesPath checks for separately.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    // Puts back the variable's earlier setting at the end of each round, so later tests see the
    // environment they started with.
    const ScopedEnvironment unset{kPreferencesFileVariable, value};
    EXPECT_EQ(securityPreferencesPath(), VEZEL4_SECURITY_PREFERENCES_FILE);
  }
}

}  // namespace
}  // namespace vezel4::security
