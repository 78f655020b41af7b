// The dialog with the real Security panel: typing into its constrained fields as a user types,
// its radio buttons, what leaving the page does (its save-time check), its print-time check, and
// how passwords stay out of every output and of the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/settings_file.h"
#include "dialog_support.h"
#include "writers.h"

namespace vezel4::dialog::testing {
namespace {

// Drives the Security panel through the dialog's public actions and checks each effect in up to
// three places: the field on the page, the model dictionary read by stored(), and what the print
// step, the writers or the settings file give out. A fixture opens a new dialog for each test, and
// a table of typing cases runs on top of it. Order matters throughout: the wait mode or the
// authentication box comes first, because it decides which fields take input, and an action on
// another panel is what triggers the save-time check. The print step has to run before job options
// are read or settings are saved.
constexpr const char* kSecureName = "local.orvane.printers.vezel4.secureName";
// These strings do several jobs at once: they address a field in typeText, name the entry in the
// model dictionary, and reappear as keys of the job options, the JSON and the settings file.
constexpr const char* kSecureKey = "local.orvane.printers.vezel4.secureKey";
constexpr const char* kBoxNumber = "local.orvane.printers.vezel4.boxNumber";
constexpr const char* kBoxFileName = "local.orvane.printers.vezel4.boxFileName";
constexpr const char* kUserName = "local.orvane.printers.vezel4.userName";
constexpr const char* kUserKey = "local.orvane.printers.vezel4.userKey";
// Belongs to the radio buttons, so it goes to selectRadioRow; the six keys above go to typeText.
constexpr const char* kUserType = "local.orvane.printers.vezel4.userType";

// GoogleTest builds a new fixture for every test, so stored values and alerts never carry over
// from one test to the next.
class WithSecurity : public ::testing::Test {
 protected:
  // Must stay declared above dialog_: members are initialised in declaration order, and dialog_
  // takes its path from this folder. Destruction runs the other way, so the dialog goes before its
  // bundles do.
  PluginFolder folder_{productBundles()};
  OpenDialog dialog_{folder_.path()};

  // Finds a text field by its outlet name in the bundle SecurityPanel. The tests use the result
  // without a null check, so the outlet has to exist with this class.
  toolkit::NSTextField* field(std::string_view outlet) const {
    return dialog_.control<toolkit::NSTextField>("SecurityPanel", outlet);
  }
};

TEST_F(WithSecurity, ComesFirstWhateverItsFolderIsCalled) {
  // A folder of its own instead of folder_: by name, zz would sort behind FinishingPanel, so
  // finding it in front shows that the place comes from what the bundle holds.
  const PluginFolder folder{
      {{"zz.bundle", kSecurityBundle}, {"FinishingPanel.bundle", kFinishingBundle}}};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  EXPECT_EQ(bundleNames(*dialog), (std::vector<std::string>{"zz", "FinishingPanel"}));
}

// One typing on the Security page: the actions before it, the field's settings key, the text,
// and what comes of it.
struct TypingCase {
  // Becomes part of the test's name through CaseName, so it must be unique in the table and hold
  // only characters GoogleTest accepts in names.
  std::string name;
  // Typed after the mode is chosen, although it stands above it here: a field that the mode leaves
  // disabled would refuse these texts and end the test early.
  std::vector<std::pair<std::string, std::string>> before;  // (settings key, text) typed first
  std::string mode;                                         // WaitMode chosen first
  const char* key;
  std::string text;
  ActionStatus status;
  // Checked only when the status is kDone or kRefused; in the disabled case this and the next
  // field are mere fillers.
  std::string after;  // the field's text afterwards
  // Compares with the text typed, not with the text before: 1234 replaced by 98 is false, 12a4
  // ending up as 124 is true. A refusal is false as well.
  bool changed;
  std::string stored;  // what the model dictionary holds under the key ("" for empty)
};

// WithSecurity already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Typing : public WithSecurity, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, GoesThroughTheFieldsRulesAndIsStoredAtOnce) {
  const TypingCase& c = GetParam();
  ASSERT_TRUE(dialog_);
  // Has to come before any typing, since the mode enables the fields: in normal mode the secure
  // print ID takes nothing.
  ASSERT_EQ(dialog_->selectChoice("WaitMode", c.mode), ActionStatus::kDone);
  for (const auto& [key, text] : c.before) {
    ASSERT_EQ(dialog_->typeText(key, *cf::str(text)).status, ActionStatus::kDone);
  }
  const TypingResult result = dialog_->typeText(c.key, *cf::str(c.text));
  EXPECT_EQ(result.status, c.status);
  if (c.status == ActionStatus::kDone || c.status == ActionStatus::kRefused) {
    ASSERT_NE(result.after, nullptr);
    EXPECT_EQ(result.after->utf8(), c.after);
    EXPECT_EQ(result.changed, c.changed);
  }
  // Checked for every status, so a refused or disabled typing must also leave the stored value as
  // it was.
  EXPECT_EQ(dialog_.stored(c.key), c.stored);
  // Security is the first panel, index 0, and stays current. As it is never left, its save-time
  // check does not run, which is why no alert is expected below.
  EXPECT_EQ(dialog_->currentPanel(), 0U);
  EXPECT_TRUE(dialog_->alerts().empty());
}

// Stored texts are nibble text: each UTF-8 byte becomes two characters, each 0x30 plus one half of
// the byte. The digit 1 is 0x31 and gives 31. Halves above 9 run on past the digits: the composed
// é is C3 A9 and gives <3:9, and z is 7A and gives 7:, so Pérez is stored as 50<3:972657:.
INSTANTIATE_TEST_SUITE_P(
    All, Typing,
    ::testing::Values(TypingCase{"SecureId",
                                 {},
                                 "secure",
                                 kSecureName,
                                 "1234",
                                 ActionStatus::kDone,
                                 "1234",
                                 false,
                                 "31323334"},
                      // The whole text is replaced, as a user who selects all and types does.
                      TypingCase{"ReplacesTheWholeText",
                                 {{kSecureName, "1234"}},
                                 "secure",
                                 kSecureName,
                                 "98",
                                 ActionStatus::kDone,
                                 "98",
                                 false,
                                 "3938"},
                      TypingCase{"EmptyTextEmptiesTheField",
                                 {{kSecureName, "1234"}},
                                 "secure",
                                 kSecureName,
                                 "",
                                 ActionStatus::kDone,
                                 "",
                                 false,
                                 ""},
                      TypingCase{"TheSameTextAgain",
                                 {{kSecureName, "1234"}},
                                 "secure",
                                 kSecureName,
                                 "1234",
                                 ActionStatus::kDone,
                                 "1234",
                                 false,
                                 "31323334"},
                      // Wider than 16: refused as a whole; the field keeps what it had.
                      TypingCase{"TooWideIsRefused",
                                 {{kSecureName, "1234"}},
                                 "secure",
                                 kSecureName,
                                 "12345678901234567",
                                 ActionStatus::kRefused,
                                 "1234",
                                 false,
                                 "31323334"},
                      TypingCase{"DigitsOnlyInTheBoxNumber",
                                 {},
                                 "store",
                                 kBoxNumber,
                                 "12a4",
                                 ActionStatus::kDone,
                                 "124",
                                 true,
                                 "313234"},
                      TypingCase{"NoQuoteOrPlus",
                                 {},
                                 "store",
                                 kBoxFileName,
                                 "Ab\"c+d",
                                 ActionStatus::kDone,
                                 "Abcd",
                                 true,
                                 "41626364"},
                      // A decomposed é is stored composed: the text changed, nothing was refused.
                      TypingCase{"NormalisedToNfc",
                                 {},
                                 "store",
                                 kBoxFileName,
                                 "Pe\u0301rez",
                                 ActionStatus::kDone,
                                 "P\u00e9rez",
                                 true,
                                 "50<3:972657:"},
                      TypingCase{"ADisabledFieldTakesNothing",
                                 {},
                                 "normal",
                                 kSecureName,
                                 "1234",
                                 ActionStatus::kDisabled,
                                 "",
                                 false,
                                 ""},
                      TypingCase{"PasswordTooWide",
                                 {{kSecureName, "1"}},
                                 "secure",
                                 kSecureKey,
                                 "Pa55word9",
                                 ActionStatus::kRefused,
                                 "",
                                 false,
                                 ""}),
    CaseName{});

TEST_F(WithSecurity, APasswordIsStoredAsItsPasswordTextAndShownAsItsLength) {
  ASSERT_TRUE(dialog_);
  ASSERT_EQ(dialog_->selectChoice("WaitMode", "secure"), ActionStatus::kDone);
  const TypingResult typed = dialog_->typeText(kSecureKey, *cf::str("p\u00e9w0rd"));
  ASSERT_EQ(typed.status, ActionStatus::kDone);
  EXPECT_TRUE(typed.changed);  // é is no ASCII: removed
  // Six characters were typed and é was dropped, which leaves the five of pw0rd.
  EXPECT_EQ(field("securePasswordEditText")->stringValue()->length(), 5);
  const std::string stored = dialog_.stored(kSecureKey);
  // The size does not follow the password's length: five characters give 288 here, and the eight
  // of Pa55word give 288 in the last test.
  EXPECT_EQ(stored.size(), 288U);
  EXPECT_EQ(stored.find("pw0rd"), std::string::npos);
}

TEST_F(WithSecurity, TheUserRadioButtonsTakeInputOnlyWithAuthentication) {
  ASSERT_TRUE(dialog_);
  // Row 1 exists, so the answer is about the disabled buttons and not about the row; the stored
  // value keeps its default, public.
  EXPECT_EQ(dialog_->selectRadioRow(kUserType, 1), ActionStatus::kDisabled);
  EXPECT_EQ(dialog_.stored(kUserType), "public");
  ASSERT_EQ(dialog_->setCheckBox("OVAuthentication", true), ActionStatus::kDone);
  EXPECT_EQ(dialog_->selectRadioRow(kUserType, 1), ActionStatus::kDone);
  EXPECT_EQ(dialog_.stored(kUserType), "private");
  // The rows are 0 for public and 1 for private, so 2 is the first one past the end.
  EXPECT_EQ(dialog_->selectRadioRow(kUserType, 2), ActionStatus::kNoSuchItem);
  // Now the user name takes input.
  EXPECT_EQ(dialog_->typeText(kUserName, *cf::str("jdoe")).status, ActionStatus::kDone);
  // Going back to public disables the user name again although authentication is still on: the
  // field needs both the check box and row 1.
  EXPECT_EQ(dialog_->selectRadioRow(kUserType, 0), ActionStatus::kDone);
  EXPECT_EQ(dialog_->typeText(kUserName, *cf::str("x")).status, ActionStatus::kDisabled);
}

TEST_F(WithSecurity, LeavingThePageRunsItsSaveTimeCheck) {
  ASSERT_TRUE(dialog_);
  // Secure print without an identifier: staying on the page says nothing...
  ASSERT_EQ(dialog_->selectChoice("WaitMode", "secure"), ActionStatus::kDone);
  // Choosing again is an action on the page that is already current, and such an action saves
  // nothing, so the check has no occasion to run.
  ASSERT_EQ(dialog_->selectChoice("WaitMode", "secure"), ActionStatus::kDone);
  EXPECT_TRUE(dialog_->alerts().empty());
  // ...leaving it saves its values: the check alerts and turns secure print off.
  ASSERT_EQ(dialog_->selectChoice("Staple", "1PLU"), ActionStatus::kDone);
  // Finishing is at index 2 here, since Security stands in front of the image and finishing
  // panels.
  EXPECT_EQ(dialog_->currentPanel(), 2U);
  EXPECT_EQ(dialog_->alerts(),
            std::vector<std::string>{"Secure print has been turned off because Secure print ID is "
                                     "empty.\n"});
  EXPECT_EQ(dialog_.seen, dialog_->alerts());
  // The check changes the stored mode itself, so the job would go out as a normal one.
  EXPECT_EQ(dialog_.stored("WaitMode"), "normal");
  // With an identifier, leaving the page keeps secure print.
  ASSERT_EQ(dialog_->selectChoice("WaitMode", "secure"), ActionStatus::kDone);
  ASSERT_EQ(dialog_->typeText(kSecureName, *cf::str("1234")).status, ActionStatus::kDone);
  // The choice made just before brought Security back as the current panel, so this action leaves
  // it a second time and runs the check again.
  ASSERT_EQ(dialog_->selectChoice("Staple", "None"), ActionStatus::kDone);
  // Still the one alert from the first time: the list grows over the dialog's life and is not
  // emptied by a later save that passes.
  EXPECT_EQ(dialog_->alerts().size(), 1U);
  EXPECT_EQ(dialog_.stored("WaitMode"), "secure");
  // An alert stops printing, whatever came after it.
  EXPECT_FALSE(dialog_->runPrintStep().mayPrint);
}

TEST_F(WithSecurity, ItsPrintTimeCheckStopsThePrint) {
  ASSERT_TRUE(dialog_);
  ASSERT_EQ(dialog_->selectChoice("WaitMode", "store"), ActionStatus::kDone);
  // Typing accepts 000 because the field's rule looks at characters, not at the number; the value
  // 0 is caught only in the print step.
  ASSERT_EQ(dialog_->typeText(kBoxNumber, *cf::str("000")).status, ActionStatus::kDone);
  const PrintStepResult refused = dialog_->runPrintStep();
  EXPECT_FALSE(refused.mayPrint);
  EXPECT_EQ(refused.refusedBy, "SecurityPanel");
  EXPECT_EQ(dialog_->alerts(), std::vector<std::string>{
                                   "Box number must be 1 or more: there is no document box 0.\n"});
  // The page keeps the user's entries; nothing reached the top of the settings.
  EXPECT_EQ(dialog_.stored("WaitMode"), "store");
  // stored() reads the model dictionary nested in the settings, while value() looks at the top
  // level, where a panel's values are copied only once it agrees to print.
  EXPECT_EQ(dialog_->settings().value(kBoxNumber), nullptr);
}

TEST_F(WithSecurity, ABoxNumberReachesTheJobWithoutItsLeadingZeros) {
  ASSERT_TRUE(dialog_);
  ASSERT_EQ(dialog_->selectChoice("WaitMode", "storeprint"), ActionStatus::kDone);
  ASSERT_EQ(dialog_->typeText(kBoxNumber, *cf::str("0042")).status, ActionStatus::kDone);
  ASSERT_TRUE(dialog_->runPrintStep().mayPrint);
  std::map<std::string, std::string> options;
  // The options come as a list of pairs; in the map a later pair with the same key would replace
  // an earlier one.
  for (const auto& [key, value] : dialog_->jobOptions("Job")) options[key] = value;
  EXPECT_EQ(options.at("WaitMode"), "storeprint");
  EXPECT_EQ(options.at(kBoxNumber), "3432");  // nibble text of 42
  // at() throws for a missing key, so this also shows that an empty file name is still sent as an
  // option.
  EXPECT_EQ(options.at(kBoxFileName), "");
  // The zeros are dropped only from the value sent: 0042 itself would read 30303432 as nibble
  // text. The page keeps what the user typed.
  EXPECT_EQ(field("boxNumberEditText")->stringValue()->utf8(), "0042");
}

TEST_F(WithSecurity, PasswordsStayOutOfTheOutputsAndTheSettingsFile) {
  ASSERT_TRUE(dialog_);
  ASSERT_EQ(dialog_->selectChoice("WaitMode", "secure"), ActionStatus::kDone);
  ASSERT_EQ(dialog_->typeText(kSecureName, *cf::str("1234")).status, ActionStatus::kDone);
  ASSERT_EQ(dialog_->typeText(kSecureKey, *cf::str("Pa55word")).status, ActionStatus::kDone);
  ASSERT_EQ(dialog_->setCheckBox("OVAuthentication", true), ActionStatus::kDone);
  // Needed before the user name and password can be typed, and itself possible only after the
  // authentication box is on.
  ASSERT_EQ(dialog_->selectRadioRow(kUserType, 1), ActionStatus::kDone);
  ASSERT_EQ(dialog_->typeText(kUserName, *cf::str("jdoe")).status, ActionStatus::kDone);
  ASSERT_EQ(dialog_->typeText(kUserKey, *cf::str("user-pass-1")).status, ActionStatus::kDone);
  // Kept so that the search below covers the stored form of the password as well as its plain
  // text.
  const std::string secureText = dialog_.stored(kSecureKey);
  ASSERT_EQ(secureText.size(), 288U);

  std::ostringstream out;
  print::writeShow(out, *dialog_);
  print::writeSummary(out, *dialog_);
  print::writeJson(out, *dialog_);
  // Runs before the save because it copies the panels' values to the top of the settings, so the
  // file is written from settings that have been through that step.
  ASSERT_TRUE(dialog_->runPrintStep().mayPrint);
  TemporaryFolder folder;
  const auto path = folder.path() / "settings.plist";
  const Expected<void, std::string> saved = saveSettingsFile(path.string(), dialog_->settings());
  ASSERT_TRUE(saved) << saved.error();
  std::stringstream file;
  file << std::ifstream{path}.rdbuf();
  for (const std::string& secret :
       {std::string{"Pa55word"}, std::string{"user-pass-1"}, secureText}) {
    EXPECT_EQ(out.str().find(secret), std::string::npos) << secret;
    EXPECT_EQ(file.str().find(secret), std::string::npos) << secret;
  }
  // Not even the key names of the two passwords may appear in the file.
  EXPECT_EQ(file.str().find(kSecureKey), std::string::npos);
  EXPECT_EQ(file.str().find(kUserKey), std::string::npos);
  // One bullet for each of the eight characters of Pa55word.
  EXPECT_NE(out.str().find("  [\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022]\n"),
            std::string::npos);
  // The counterpart to the searches above: they would also succeed on an empty file, while this
  // one needs the file to have been written and read, and the user name to be kept.
  EXPECT_NE(file.str().find("<key>local.orvane.printers.vezel4.userName</key>"), std::string::npos);

  // The JSON: the page's controls by class, the secure fields by their length only.
  std::ostringstream json;
  // Written once more to a stream of its own, as the first stream holds three outputs in a row and
  // would not parse as JSON.
  print::writeJson(json, *dialog_);
  const auto state = nlohmann::ordered_json::parse(json.str());
  const auto& security = state.at("panels")[0];
  EXPECT_EQ(security.at("bundle"), "SecurityPanel");
  EXPECT_EQ(security.at("name"), "Security");
  EXPECT_EQ(security.at("supportedPPDOptionKeys").size(), 11U);
  // The map gives access by outlet but loses order and duplicates, so the vector beside it serves
  // for the count and for the first and last control.
  std::map<std::string, nlohmann::ordered_json> controls;
  std::vector<std::string> outlets;
  for (const auto& control : security.at("controls")) {
    controls[control.at("outlet")] = control;
    outlets.push_back(control.at("outlet"));
  }
  // The table's 23 controls, then the one the table lacks, hidden.
  ASSERT_EQ(outlets.size(), 24U);
  EXPECT_EQ(outlets.front(), "waitModePopUp");
  EXPECT_EQ(outlets.back(), "advancedSecurityCheckBox");
  EXPECT_EQ(controls.at("advancedSecurityCheckBox").at("hidden"), true);
  // The table is where identifiers come from, so a control it lacks has null here.
  EXPECT_TRUE(controls.at("advancedSecurityCheckBox").at("id").is_null());
  EXPECT_EQ(controls.at("waitModePopUp").at("id"), 400);
  // Objects are compared whole, so a missing or extra member fails. With ordered_json the order of
  // the members counts too, and the literal must list them as the writer does.
  EXPECT_EQ(controls.at("userRadioButton"), nlohmann::ordered_json::parse(R"({
      "outlet": "userRadioButton", "class": "radio", "id": null, "enabled": true,
      "hidden": false, "cells": [{"title": "Public user", "enabled": true},
                                 {"title": "Private user", "enabled": true}], "selected": 1})"));
  EXPECT_EQ(controls.at("secureIDEditText"), nlohmann::ordered_json::parse(R"({
      "outlet": "secureIDEditText", "class": "text", "id": null, "enabled": true,
      "hidden": false, "text": "1234"})"));
  // Carries a length in place of the text member that the plain field above has; the whole
  // comparison would fail if the text were added.
  EXPECT_EQ(controls.at("securePasswordEditText"), nlohmann::ordered_json::parse(R"({
      "outlet": "securePasswordEditText", "class": "securetext", "id": null, "enabled": true,
      "hidden": false, "length": 8})"));
  // The length of user-pass-1.
  EXPECT_EQ(controls.at("userPasswordEditText").at("length"), 11);
  EXPECT_EQ(controls.at("sectionPasswordEditText").at("enabled"), false);
  EXPECT_EQ(controls.at("waitModeStaticText").at("id"), 450);
  const auto& settings = state.at("settings");
  // Only a password that is set gets this marker; the empty section password below appears as an
  // empty string.
  EXPECT_EQ(settings.at(kSecureKey), "(hidden)");
  EXPECT_EQ(settings.at(kUserKey), "(hidden)");
  EXPECT_EQ(settings.at("local.orvane.printers.vezel4.sectionKey"), "");
  // The secure print ID does not count as a password: it appears here as nibble text and in the
  // summary below as the plain 1234.
  EXPECT_EQ(settings.at(kSecureName), "31323334");
  EXPECT_EQ(state.at("summary")[0].at("lines")[1],
            (nlohmann::ordered_json{{"title", "Secure print ID"}, {"value", "1234"}}));
}

}  // namespace
}  // namespace vezel4::dialog::testing
