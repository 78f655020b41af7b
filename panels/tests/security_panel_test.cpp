// The Security page through the plug-in boundary: the bundle as the dialog opens it, its
// controls and tables, the values it stores and restores, its enabling rules, its checks and
// alerts, and its summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codec/cipher.h"
#include "codec/key_table.h"
#include "cupsapi/ppd.h"
#include "security/security_tables.h"
#include "security_host.h"
#include "toolkit/log.h"

namespace vezel4::panels::testing {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// The page's option keys in the order supportedPPDOptionKeys returns them. The test compares whole
// vectors, so a reordered or added key fails it just as a missing one does.
const std::vector<std::string> kSupportedKeys = {
    "WaitMode",   "OVAuthentication", "OVSectionManagement", "SecureID",
    "SecurePass", "BoxFileName",      "BoxNumber",           "UserName",
    "UserPass",   "SectionName",      "SectionPass"};

// Print-settings keys in the same order as the outlets in kFields, so an index names the same
// field in both lists. The order counts: the control test appends this list to the four other
// setting keys and expects the panel's controls to yield exactly that sequence.
const std::vector<std::string> kTextKeys = {kSecureName, kSecureKey, kBoxFileName, kBoxNumber,
                                            kUserName,   kUserKey,   kSectionName, kSectionKey};

// The page's outlets in panel-table order: controls, then labels.
const std::vector<std::string> kFields = {
    "secureIDEditText", "securePasswordEditText", "boxFileNameEditText", "boxNumberEditText",
    "userNameEditText", "userPasswordEditText",   "sectionNameEditText", "sectionPasswordEditText"};
// The subset of kFields that must be built as NSSecureTextField. The control test checks both
// directions, so a field missing here must also not be of that class.
const std::vector<std::string> kPasswordFields = {"securePasswordEditText", "userPasswordEditText",
                                                  "sectionPasswordEditText"};

// The labels and the texts the strings table gives them.
const Lines kLabels = {{"waitModeStaticText", "Output mode:"},
                       {"secureTitleStaticText", "Secure print"},
                       {"secureIDStaticText", "Secure print ID:"},
                       {"securePasswordStaticText", "Secure print password:"},
                       {"boxTitleStaticText", "Document box"},
                       {"boxFileNameStaticText", "Box file name:"},
                       {"boxNumberStaticText", "Box number:"},
                       {"userNameStaticText", "User name:"},
                       {"userPasswordStaticText", "User password:"},
                       {"sectionNameStaticText", "Account name:"},
                       {"sectionPasswordStaticText", "Account password:"}};

// Goes through the bundle by hand instead of through SecurityPage, because it checks the steps
// that SecurityPage relies on: loading, the principal object, class creation by name, and the
// offer of panels for a dialog.
TEST(SecurityBundle, IsOfferedOnlyWithAPPDAndMakesTheClassesItsNibNames) {
  const auto bundle = host::NSBundle::bundleWithPath(kSecurityBundle.dir);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(text(bundle->bundleIdentifier()), "local.orvane.print.pde.vezel4.Security");
  EXPECT_EQ(bundle->principalClassName(),
            "SecurityPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650");
  // The cast gives null when the principal object is no PDEPlugIn, so the assertion after it stops
  // the test before the pointer is used. initWithBundle then runs before panels are asked for.
  auto plugIn = std::dynamic_pointer_cast<host::PDEPlugIn>(bundle->createPrincipalObject());
  ASSERT_NE(plugIn, nullptr);
  EXPECT_TRUE(plugIn->initWithBundle(bundle));
  // The entry point makes the classes the nib and the dialog name, and nothing else.
  for (const char* name : {"SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650",
                           "OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650",
                           "OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650",
                           "OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650"}) {
    EXPECT_NE(bundle->createInstanceOfClass(name), nullptr) << name;
  }
  // The null check in the loop only shows that the class can be made. This one shows that the made
  // object passes as the toolkit's secure field, the same class the password outlets are later
  // held to.
  EXPECT_TRUE(
      bundle->createInstanceOfClass("OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650")
          ->isKindOfClass<toolkit::NSSecureTextField>());
  // A class name of another page, with this bundle's suffix, must give null: the bundle's entry
  // point knows its own classes alone.
  EXPECT_EQ(bundle->createInstanceOfClass("FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650"),
            nullptr);

  // Without a PPD there is no page (nil, not an empty list).
  const ScopedPreferenceFile preferences{std::nullopt};
  const Dialog noPPD{fixturePpd("no-such-file.ppd")};
  EXPECT_FALSE(plugIn->PDEPanelsForType(host::kPDEPanelTypePrintDialog, noPPD.callback));

  const Dialog dialog{productPpd()};

  // The same plug-in object that offered nothing without a PPD now offers one panel, so the
  // refusal left no state behind in it. The size is asserted before front() is dereferenced.
  const auto offered = plugIn->PDEPanelsForType(host::kPDEPanelTypePrintDialog, dialog.callback);
  ASSERT_TRUE(offered.has_value());
  ASSERT_EQ(offered->size(), 1U);
  host::PDEPanel& panel = *offered->front();
  EXPECT_EQ(text(panel.panelKind().get()), "local.orvane.print.pde.vezel4.Security");
  EXPECT_EQ(text(panel.panelName().get()), "Security");
  EXPECT_EQ(strings(panel.supportedPPDOptionKeys().get()), kSupportedKeys);
}

// Compares the panel's list of controls with the nib's outlets and with the bundle's public
// control table. IDs and setting keys are collected in list order and compared as whole vectors,
// so a change in the panel table's order shows up here even when each control still works.
TEST(SecurityBundle, ControlsAreTheNibsOutletsInTableOrderWithTheirIDsActionsAndTexts) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  std::vector<std::int32_t> ids;
  std::vector<std::string> keys;
  for (const host::PDEPanelControl& control : page.panel->panelControls()) {
    // A control without an ID is entered as -1, which keeps its position in the vector. Controls
    // without a setting key are left out of `keys`, so the two vectors differ in length: 23 IDs,
    // but 12 keys.
    ids.push_back(control.controlID.value_or(-1));
    if (!control.settingKey.empty()) keys.push_back(control.settingKey);
    EXPECT_EQ(control.control->action(), "SecurityAction:") << control.control->identifier();
    // Each control must send its action to this very panel object; without the target the user's
    // click or Return would not reach the page.
    EXPECT_EQ(control.control->target(), page.panel.shared()) << control.control->identifier();
  }
  EXPECT_EQ(ids, (std::vector<std::int32_t>{400, 401, 402, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            450, -1,  -1,  -1, -1, -1, -1, -1, -1, -1, -1}));
  // Three PPD options and the user type come first, then the eight text keys, which makes the
  // twelve keys expected in all.
  std::vector<std::string> expectedKeys = {"WaitMode", "OVAuthentication", "OVSectionManagement",
                                           kUserType};
  expectedKeys.insert(expectedKeys.end(), kTextKeys.begin(), kTextKeys.end());
  EXPECT_EQ(keys, expectedKeys);
  // The bundle's public control table names the same controls.
  for (const panelkit::ControlSourceSpec& source : security::SecurityControlSources) {
    if (source.outlet.empty()) continue;
    // The list is kept in a local so that begin() and end() belong to the same container during
    // the search.
    const auto controls = page.panel->panelControls();
    const auto listed = std::find_if(controls.begin(), controls.end(), [&](const auto& control) {
      // controlID is optional and an empty optional equals no number, so controls without an ID
      // can't match by accident.
      return control.controlID == source.id;
    });
    // Stops the test when no control has the ID, since the next check dereferences the iterator.
    ASSERT_NE(listed, controls.end()) << source.id;
    // Compares pointers, not texts: the ID in the public table and the outlet in the view must
    // lead to one and the same control object.
    EXPECT_EQ(listed->control, page.panel->panelView()->viewWithIdentifier(source.outlet));
  }

  for (const auto& [outlet, label] : kLabels) {
    const toolkit::NSTextField* control = page.panel.label(outlet);
    ASSERT_NE(control, nullptr) << outlet;
    EXPECT_EQ(text(control->stringValue().get()), label);
    EXPECT_FALSE(control->isEditable()) << outlet;
  }
  EXPECT_EQ(text(page.authentication()->title()), "User authentication");
  EXPECT_EQ(text(page.accountTrack()->title()), "Account track");
  EXPECT_EQ(text(page.userType()->cellAtRow(0, 0)->title()), "Public user");
  EXPECT_EQ(text(page.userType()->cellAtRow(1, 0)->title()), "Private user");
  // The titles are in the pop-up's item order. Elsewhere the tests pick items by choice name, for
  // example "secure" for "Secure Print" or "storeprint" for "Store and Print".
  EXPECT_EQ(stateOf(*page.waitMode()).titles,
            (std::vector<std::string>{"Normal Print", "Secure Print", "Store in Document Box",
                                      "Store and Print", "Hold (Wait)", "Proof Print"}));
  for (const std::string& outlet : kFields) {
    const toolkit::NSTextField* field = page.field(outlet);
    ASSERT_NE(field, nullptr) << outlet;
    const bool password =
        std::find(kPasswordFields.begin(), kPasswordFields.end(), outlet) != kPasswordFields.end();
    // Comparing with `password` instead of expecting true makes the check work both ways: a plain
    // field that became secure fails as well as a password field that became plain.
    EXPECT_EQ(field->isKindOfClass<toolkit::NSSecureTextField>(), password) << outlet;
    EXPECT_FALSE(field->isHidden()) << outlet;
  }
  // Advanced security is for administrators, which no PPD allows.
  const toolkit::NSButton* advanced = page.panel.checkBox("advancedSecurityCheckBox");
  ASSERT_NE(advanced, nullptr);
  EXPECT_TRUE(advanced->isHidden());
  EXPECT_TRUE(disabled(advanced));
  EXPECT_EQ(advanced->action(), "SecurityAction:");
}

// Opening the panel is enough to fill the model dictionary; no user action or save comes first.
// stored() gives "(none)" for a key that is absent, so the expected empty texts prove that the
// text keys are present with an empty value.
TEST(SecurityBundle, CreationStoresEveryValueWithItsDefaultAndTheLoginName) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  EXPECT_EQ(page.stored("WaitMode"), "normal");
  EXPECT_EQ(page.stored("OVAuthentication"), "False");
  EXPECT_EQ(page.stored("OVSectionManagement"), "False");
  EXPECT_EQ(page.stored(kUserType), "public");
  for (const std::string& key : kTextKeys) EXPECT_EQ(page.stored(key), "") << key;
  // The name comes from the ScopedFullUserName that SecurityPage holds, not from the account that
  // runs the test.
  EXPECT_EQ(page.stored(kLoginName), "Ann Example");
  EXPECT_EQ(page.userType()->selectedRow(), 0);
  EXPECT_TRUE(page.alerts.messages().empty());
}

// Makes the panel by its class name, past the plug-in, so it never receives its tables or a
// dialog. Each host call must still return: the Boolean calls give true, so hiding or printing
// isn't blocked, and the summary and the key list are empty.
TEST(SecurityBundle, APanelWithoutTablesLogsNothingAndDoesNothing) {
  const auto bundle = host::NSBundle::bundleWithPath(kSecurityBundle.dir);
  ASSERT_NE(bundle, nullptr);
  const auto panel = std::dynamic_pointer_cast<host::PDEPanel>(
      bundle->createInstanceOfClass(kSecurityBundle.panelClass));
  ASSERT_NE(panel, nullptr);
  const ScopedPreferenceFile preferences{std::nullopt};
  const AlertRecorder alerts;
  // Capturing starts once the panel exists, so the empty log is a statement about the calls below,
  // not about loading the bundle.
  const toolkit::ScopedLogCapture log;
  panel->willShow();
  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  EXPECT_TRUE(panel->saveValuesAndReturnError(nullptr));
  EXPECT_EQ(panel->summaryInfo()->count(), 0);
  EXPECT_TRUE(panel->shouldHide());
  EXPECT_TRUE(panel->shouldPrint());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(alerts.messages().empty());
  EXPECT_TRUE(strings(panel->supportedPPDOptionKeys().get()).empty());
}

// --- Enabling ------------------------------------------------------------------------------------

struct Group {
  // Outlets whose enabled state follows the page's rules.
  std::vector<std::string> fields;
  // Outlets that show the state by colour alone, black for on and gray for off.
  std::vector<std::string> labels;
};
// A group includes its title label, so the heading turns gray together with the fields under it.
const Group kSecureGroup{
    {"secureIDEditText", "securePasswordEditText"},
    {"secureTitleStaticText", "secureIDStaticText", "securePasswordStaticText"}};
const Group kBoxGroup{{"boxFileNameEditText", "boxNumberEditText"},
                      {"boxTitleStaticText", "boxFileNameStaticText", "boxNumberStaticText"}};
// No title label here: the "User authentication" check box heads these fields, and it has rules of
// its own.
const Group kUserGroup{{"userNameEditText", "userPasswordEditText"},
                       {"userNameStaticText", "userPasswordStaticText"}};
const Group kSectionGroup{{"sectionNameEditText", "sectionPasswordEditText"},
                          {"sectionNameStaticText", "sectionPasswordStaticText"}};

// Checks one group as a unit: fields by their enabled state, labels by their colour. `when` is
// added to a failure so that the round of the calling test can be told from the output.
void expectGroup(const SecurityPage& page, const Group& group, bool on, const std::string& when) {
  for (const std::string& outlet : group.fields) {
    EXPECT_TRUE(enabledIs(page.field(outlet), on)) << when;
  }
  for (const std::string& outlet : group.labels) {
    EXPECT_TRUE(on ? isBlack(page.panel.label(outlet)) : isGray(page.panel.label(outlet))) << when;
    EXPECT_TRUE(enabled(page.panel.label(outlet))) << when;  // labels are never disabled
  }
}

// One row of the enabling table: the user's actions in the order the test performs them, then the
// state expected for each group.
struct EnablingCase {
  std::string name;
  const char* mode;             // the output mode chosen, or null
  // The check box starts off, so the single click made for this switches it on.
  bool authentication;          // switched on
  // The cases give a row only together with `authentication`, since the radio buttons are disabled
  // while it is off. With -1 the default row 0, the public user, stays selected.
  long userRow;                 // then this radio row chosen (-1: none)
  // A second click on the same check box. The selected radio row isn't changed first, so this
  // shows that a remembered private user doesn't keep the user fields enabled.
  bool authenticationOffAgain;  // and switched off again
  bool accountTrack;
  // `radio` is the public/private choice itself and `user` the name and password under it. They
  // differ for the public user, where the choice is open but the fields are not.
  bool secure, box, radio, user, section;  // what is enabled afterwards
};

class SecurityEnabling : public ::testing::TestWithParam<EnablingCase> {};

// Performs the case's actions on a fresh page and then checks every group, including the ones the
// case doesn't touch, so that an action which enables too much is caught too.
TEST_P(SecurityEnabling, FollowsTheOutputModeTheCheckBoxesAndTheRadioButtons) {
  const EnablingCase& c = GetParam();
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  if (c.mode != nullptr) {
    ASSERT_TRUE(page.chooseMode(c.mode));
  }
  if (c.authentication) {
    ASSERT_TRUE(page.authentication()->performClick());
  }
  if (c.userRow >= 0) {
    ASSERT_TRUE(page.userType()->userSelectCellAtRow(c.userRow, 0));
  }
  if (c.authenticationOffAgain) {
    ASSERT_TRUE(page.authentication()->performClick());
  }
  if (c.accountTrack) {
    ASSERT_TRUE(page.accountTrack()->performClick());
  }

  // The first round looks at what the actions left; willShow at its end makes the page work out
  // its state again, and the second round must find the same. An enabling rule applied only in the
  // action handler, and not on a refresh, would pass the first round and fail the second.
  for (int round = 0; round < 2; ++round) {  // the same after the host shows the page again
    const std::string when = round == 0 ? "after the actions" : "after willShow";
    expectGroup(page, kSecureGroup, c.secure, when);
    expectGroup(page, kBoxGroup, c.box, when);
    EXPECT_TRUE(enabledIs(page.userType(), c.radio)) << when;
    expectGroup(page, kUserGroup, c.user, when);
    expectGroup(page, kSectionGroup, c.section, when);
    // The PPD-bound controls are the constraints' alone: none is in force here.
    EXPECT_TRUE(enabled(page.waitMode())) << when;
    EXPECT_TRUE(enabled(page.authentication())) << when;
    EXPECT_TRUE(enabled(page.accountTrack())) << when;
    EXPECT_TRUE(isBlack(page.panel.label("waitModeStaticText"))) << when;
    page.panel->willShow();
  }
}

// The flags after the account track entry read secure, box, radio, user, section. For "everything"
// they are false, true, true, true, true: "storeprint" opens the box group, authentication with
// row 1 opens the radio buttons and the user fields, and account track opens the account fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityEnabling,
    ::testing::Values(
        EnablingCase{"normal", nullptr, false, -1, false, false, false, false, false, false, false},
        EnablingCase{"secure", "secure", false, -1, false, false, true, false, false, false, false},
        EnablingCase{"store", "store", false, -1, false, false, false, true, false, false, false},
        EnablingCase{"storePrint", "storeprint", false, -1, false, false, false, true, false, false,
                     false},
        EnablingCase{"wait", "wait", false, -1, false, false, false, false, false, false, false},
        EnablingCase{"proof", "proofmode", false, -1, false, false, false, false, false, false,
                     false},
        EnablingCase{"publicUser", nullptr, true, -1, false, false, false, false, true, false,
                     false},
        EnablingCase{"privateUser", nullptr, true, 1, false, false, false, false, true, true,
                     false},
        EnablingCase{"privateThenPublic", nullptr, true, 0, false, false, false, false, true, false,
                     false},
        EnablingCase{"authenticationOffAgain", nullptr, true, 1, true, false, false, false, false,
                     false, false},
        EnablingCase{"accountTrack", nullptr, false, -1, false, true, false, false, false, false,
                     true},
        EnablingCase{"everything", "storeprint", true, 1, false, true, false, true, true, true,
                     true}),
    panelkit::testing::CaseName{});

// Disabling must not clear. The user can switch modes back and forth without losing an entry, and
// the entry of a mode that isn't chosen still goes into the model dictionary.
TEST(SecurityEnabling, ADisabledFieldKeepsItsTextAndItIsStillStored) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("store"));
  ASSERT_TRUE(page.type("boxFileNameEditText", "Minutes"));
  ASSERT_TRUE(page.chooseMode("secure"));
  // The secure ID has to be filled in before the save. With an empty one the save would show an
  // alert and set the output mode back to normal, and the check for no alerts below would fail.
  ASSERT_TRUE(page.type("secureIDEditText", "1234"));
  EXPECT_TRUE(disabled(page.field("boxFileNameEditText")));
  EXPECT_EQ(text(page.field("boxFileNameEditText")->stringValue().get()), "Minutes");
  EXPECT_TRUE(page.panel->saveValuesAndReturnError(nullptr));
  EXPECT_TRUE(page.alerts.messages().empty());
  // Each byte becomes two characters, and the digits 10 to 15 are written with the characters that
  // follow '9' in ASCII. M is 0x4D, so it gives "4=", and n is 0x6E, so it gives "6>".
  EXPECT_EQ(page.stored(kBoxFileName), "4=696>75746573");  // nibble text of "Minutes"
  // A disabled field takes no typing.
  EXPECT_FALSE(page.type("boxFileNameEditText", "x"));
}

TEST(SecurityEnabling, APPDWithoutTheOutputModeHidesItsPopUpAndDisablesBothGroups) {
  // Held in an optional so that capturing can start before the page is built and end before the
  // rest of the test. The pop-up's complaint is logged while the page opens, so a capture begun
  // later would miss it.
  std::optional<toolkit::ScopedLogCapture> log{std::in_place};
  const SecurityPage page{fixturePpd("partial.ppd")};
  ASSERT_TRUE(page.panel);
  EXPECT_EQ(std::count(log->lines().begin(), log->lines().end(), "init Popup Error!"), 1);
  log.reset();
  EXPECT_TRUE(page.waitMode()->isHidden());
  EXPECT_EQ(page.waitMode()->indexOfSelectedItem(), -1);
  expectGroup(page, kSecureGroup, false, "no output mode");
  expectGroup(page, kBoxGroup, false, "no output mode");
  // The key must be absent, not empty: a pop-up without its option has no choice to store.
  EXPECT_EQ(page.stored("WaitMode"), "(none)");
  // The check boxes work without their options; nothing is marked.
  ASSERT_TRUE(page.accountTrack()->performClick());
  // The check box stores its value in the model dictionary although this PPD has no option to mark
  // for it, and the account fields follow it as usual.
  EXPECT_EQ(page.stored("OVSectionManagement"), "True");
  expectGroup(page, kSectionGroup, true, "account track on");
}

// Two sets of rules meet here: PPD constraints decide on the pop-up and the check boxes, and the
// page's own rules decide on the groups. The constraint grays the pop-up but doesn't move its
// selection, so the secure fields stay open to input.
TEST(SecurityEnabling, AConstraintDisablesThePopUpAndItsLabelWhileTheGroupsFollowItsPosition) {
  const SecurityPage page{fixturePpd("security.ppd")};
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("secure"));
  ASSERT_TRUE(page.accountTrack()->performClick());
  EXPECT_TRUE(disabled(page.waitMode()));
  EXPECT_TRUE(isGray(page.panel.label("waitModeStaticText")));
  EXPECT_EQ(stateOf(*page.waitMode()).selected, "secure");
  expectGroup(page, kSecureGroup, true, "pop-up disabled, secure selected");
  // The click takes account track off again, which lifts the constraint. The pop-up must come back
  // without any other action, and the next step needs it enabled to choose the proof print.
  ASSERT_TRUE(page.accountTrack()->performClick());
  EXPECT_TRUE(enabled(page.waitMode()));
  EXPECT_TRUE(isBlack(page.panel.label("waitModeStaticText")));

  // The proof print rules user authentication out: the check box is disabled, whatever the page's
  // own rules say of the fields.
  ASSERT_TRUE(page.chooseMode("proofmode"));
  EXPECT_TRUE(disabled(page.authentication()));
  // A disabled check box refuses the click, so the constraint holds against the user and not just
  // in appearance.
  EXPECT_FALSE(page.authentication()->performClick());
  EXPECT_TRUE(disabled(page.userType()));
}

// --- User actions and values ---------------------------------------------------------------------

TEST(SecurityValues, EachUserActionStoresItsValueAndMarksOnlyPPDOptions) {
  // The steps build on each other on one page: the radio row can be chosen only after
  // authentication is on, and the ID field takes text only in secure mode.
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ppd_file_t& ppd = *page.dialog.ppd;
  ASSERT_TRUE(page.chooseMode("secure"));
  EXPECT_EQ(page.stored("WaitMode"), "secure");
  EXPECT_TRUE(cupsapi::isMarked(ppd, "WaitMode", "secure"));
  ASSERT_TRUE(page.authentication()->performClick());
  EXPECT_EQ(page.stored("OVAuthentication"), "True");
  EXPECT_TRUE(cupsapi::isMarked(ppd, "OVAuthentication", "True"));
  ASSERT_TRUE(page.userType()->userSelectCellAtRow(1, 0));
  // The user type is checked in the model dictionary only. It is a setting of the page's own and
  // not among the supported PPD option keys, so there is no mark to look for.
  EXPECT_EQ(page.stored(kUserType), "private");
  ASSERT_TRUE(page.accountTrack()->performClick());
  EXPECT_EQ(page.stored("OVSectionManagement"), "True");
  EXPECT_TRUE(cupsapi::isMarked(ppd, "OVSectionManagement", "True"));
  // Typing stores nothing until the field's action (Return) or the next refresh.
  toolkit::NSText* editor = page.field("secureIDEditText")->beginEditing();
  // The test drives the editor itself because page.type() ends with Return, and the point here is
  // the state before Return: "12" is in the editor while the stored text is still empty. The
  // second insertion goes on at the caret, so Return stores "1234" as 31323334.
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*cf::str("12")));
  EXPECT_EQ(page.stored(kSecureName), "");
  ASSERT_TRUE(editor->insertText(*cf::str("34")));
  ASSERT_TRUE(editor->insertNewline());
  EXPECT_EQ(page.stored(kSecureName), "31323334");
  ASSERT_TRUE(page.type("userNameEditText", u"Ann \"E\" Example"));
  EXPECT_EQ(text(page.field("userNameEditText")->stringValue().get()), "Ann E Example");
  EXPECT_EQ(page.stored(kUserName), "416>6>2045204578616=706<65");
}

// Typing an empty text makes page.type() select everything and press backspace. Both kinds of
// field are tried, since the plain one stores nibble text and the password one stores encrypted
// text, and either could leave a value of non-zero length for no input.
TEST(SecurityValues, AnEmptiedFieldIsStoredAsTheEmptyText) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.accountTrack()->performClick());
  ASSERT_TRUE(page.type("sectionNameEditText", "SALES"));
  ASSERT_TRUE(page.type("sectionPasswordEditText", "pw"));
  EXPECT_EQ(page.stored(kSectionName), "53414<4553");
  // The stored length doesn't tell the password's length: two characters here give 288, and the
  // eight characters in the round-trip test give 288 as well.
  EXPECT_EQ(page.stored(kSectionKey).size(), 288U);
  ASSERT_TRUE(page.type("sectionNameEditText", u""));
  ASSERT_TRUE(page.type("sectionPasswordEditText", u""));
  EXPECT_TRUE(page.panel->saveValuesAndReturnError(nullptr));
  EXPECT_EQ(page.stored(kSectionName), "");
  EXPECT_EQ(page.stored(kSectionKey), "");
}

TEST(SecurityValues, ABoxNumberIsStoredAsTyped) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("store"));
  ASSERT_TRUE(page.type("boxNumberEditText", "12a4"));  // filtered as typed: 124
  EXPECT_EQ(page.stored(kBoxNumber), "313234");
  // With no selection given, page.type() selects the whole field first, so this replaces 124
  // instead of adding to it. The zeros must survive the save: 007 is stored as 30 30 37, not as
  // the integer 7.
  ASSERT_TRUE(page.type("boxNumberEditText", "007"));
  EXPECT_TRUE(page.panel->saveValuesAndReturnError(nullptr));
  EXPECT_EQ(page.stored(kBoxNumber), "303037");
}

// Follows a password from the field into the settings and back into a second page. The comparison
// with a fresh encoding holds only because the same password gives the same text each time.
TEST(SecurityValues, PasswordsRoundTripThroughTheirPasswordText) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("secure"));
  ASSERT_TRUE(page.type("securePasswordEditText", "Pa55word"));
  const std::string passwordText = page.stored(kSecureKey);
  EXPECT_EQ(passwordText.size(), 288U);
  EXPECT_EQ(passwordText,
            codec::OVCFStringEncodeWithEncrypt("Pa55word", 4, 0, codec::KeyTable::builtIn()));
  // Another dialog on the same settings shows the password again.
  const Dialog again{productPpd(), kQueue, page.dialog.settings};
  // The second dialog shares the first one's settings object, so the password can reach this panel
  // only through the stored text. The explicit restore afterwards shows that reading it a second
  // time changes nothing.
  const OpenPanel second{kSecurityBundle, again};
  ASSERT_TRUE(second);
  auto* field = second.control<toolkit::NSTextField>("securePasswordEditText");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(text(field->stringValue().get()), "Pa55word");
  EXPECT_TRUE(second->restoreValuesAndReturnError(nullptr));
  EXPECT_EQ(text(field->stringValue().get()), "Pa55word");
}

// With advanced security on (the preference file's "On", exactly) the stored passwords are never
// read back: a restore gives the password fields their default, the empty text, instead of the
// saved job's passwords. Any other value counts as off.
struct AdvancedCase {
  std::string name;
  // The contents of the preference file; without a value there is no file.
  std::optional<std::string> preferences;
  // Whether advanced security counts as on for this file.
  bool on;
};

class SecurityAdvanced : public ::testing::TestWithParam<AdvancedCase> {};

TEST_P(SecurityAdvanced, DecidesWhetherTheStoredPasswordsAreReadBack) {
  const AdvancedCase& c = GetParam();
  const SecurityPage page{productPpd(), c.preferences};
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("secure"));
  // The typed password differs from the one put into the model below, so the field's text after
  // the restore tells which source was used: "typed" for no restore, "saved" for the stored value,
  // empty for the default.
  ASSERT_TRUE(page.type("securePasswordEditText", "typed"));
  EXPECT_EQ(text(page.field("securePasswordEditText")->stringValue().get()), "typed");
  // A saved job brings other values.
  cf::MutableDictionary* model = modelOf(*page.dialog.settings);
  ASSERT_NE(model, nullptr);
  const auto saved = codec::OVCFStringEncodeWithEncrypt("saved", 4, 0, codec::KeyTable::builtIn());
  ASSERT_TRUE(saved.has_value());
  model->setValue(kSecureKey, cf::str(*saved));
  // The control for the password check. The ID is no password, so it must be read back in both
  // settings; 35 36 37 38 are the ASCII codes of 5678.
  model->setValue(kSecureName, cf::str("35363738"));  // 5678

  EXPECT_TRUE(page.panel->restoreValuesAndReturnError(nullptr));
  EXPECT_EQ(text(page.field("securePasswordEditText")->stringValue().get()), c.on ? "" : "saved");
  // With advanced security on, the restore also replaces the stored password by the empty default,
  // so the saved one doesn't stay in the model behind an empty field.
  EXPECT_EQ(page.stored(kSecureKey), c.on ? "" : *saved);
  EXPECT_EQ(text(page.field("secureIDEditText")->stringValue().get()), "5678");
  EXPECT_EQ(page.panel.checkBox("advancedSecurityCheckBox")->state(),
            c.on ? toolkit::NSOnState : toolkit::NSOffState);
  EXPECT_TRUE(page.panel.checkBox("advancedSecurityCheckBox")->isHidden());
  // What the user types now is kept, and stored, either way.
  ASSERT_TRUE(page.type("securePasswordEditText", "again"));
  // The refresh must leave the field's text alone in both settings. Advanced security only stops
  // reading passwords back in a restore; it doesn't clear what the user has entered since.
  page.panel->willShow();
  EXPECT_EQ(text(page.field("securePasswordEditText")->stringValue().get()), "again");
  EXPECT_EQ(page.stored(kSecureKey),
            codec::OVCFStringEncodeWithEncrypt("again", 4, 0, codec::KeyTable::builtIn()));
}

// "On" must match exactly, so "ON" counts as off. A file that breaks off in the middle of a key is
// treated like no file at all, and the page still opens.
INSTANTIATE_TEST_SUITE_P(
    Preferences, SecurityAdvanced,
    ::testing::Values(
        AdvancedCase{"on", preferencePlist("<key>OVAdvancedSecurity</key><string>On</string>"),
                     true},
        AdvancedCase{"otherCase",
                     preferencePlist("<key>OVAdvancedSecurity</key><string>ON</string>"), false},
        AdvancedCase{"off", preferencePlist("<key>OVAdvancedSecurity</key><string>Off</string>"),
                     false},
        AdvancedCase{"noFile", std::nullopt, false},
        AdvancedCase{"malformed", "<plist><dict><key>OVAdvancedSecurity", false}),
    panelkit::testing::CaseName{});

// The login name is not the user's to edit, so a stored one is overwritten, by a save and equally
// by willShow.
TEST(SecurityValues, TheLoginNameIsRewrittenOnEverySave) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  modelOf(*page.dialog.settings)->setValue(kLoginName, cf::str("Someone Else"));
  EXPECT_TRUE(page.panel->saveValuesAndReturnError(nullptr));
  EXPECT_EQ(page.stored(kLoginName), "Ann Example");
  // Changes the name while the page is open, which shows that the page asks for it at each refresh
  // and doesn't keep the one it read when it was created.
  host::setFullUserName("Bob Other");
  page.panel->willShow();
  EXPECT_EQ(page.stored(kLoginName), "Bob Other");
  host::setFullUserName("Ann Example");
}

TEST(SecurityValues, RestoreKeepsStoredValuesIgnoresOtherTypesAndStoresDefaultsForTheRest) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  cf::MutableDictionary* model = modelOf(*page.dialog.settings);
  ASSERT_NE(model, nullptr);
  // Creation has already stored a default for every key. Emptying the dictionary makes the restore
  // meet all three situations: a usable value, a value of the wrong type, and no value.
  model->removeAllValues();
  model->setValue("WaitMode", cf::str("store"));
  model->setValue(kBoxNumber, cf::str("3432"));
  model->setValue(kBoxFileName, cf::Number::create(7));  // no string: ignored
  model->setValue(kUserType, cf::str("private"));
  EXPECT_TRUE(page.panel->restoreValuesAndReturnError(nullptr));
  EXPECT_EQ(stateOf(*page.waitMode()).selected, "store");
  // 3432 is the nibble text of "42". The field shows the decoded text while the model keeps the
  // stored form.
  EXPECT_EQ(text(page.field("boxNumberEditText")->stringValue().get()), "42");
  EXPECT_EQ(text(page.field("boxFileNameEditText")->stringValue().get()), "");
  EXPECT_EQ(page.userType()->selectedRow(), 1);
  EXPECT_EQ(page.stored("WaitMode"), "store");
  EXPECT_EQ(page.stored("OVAuthentication"), "False");
  EXPECT_EQ(page.stored(kBoxNumber), "3432");
  // The number put there before is gone: the restore wrote the default over it, so later readers
  // find a string again.
  EXPECT_EQ(page.stored(kBoxFileName), "");
  EXPECT_EQ(page.stored(kSecureKey), "");
  EXPECT_EQ(page.stored(kLoginName), "Ann Example");
}

// Builds its own Dialog and OpenPanel because SecurityPage ties its dialog to kQueue. The log is
// opened before them, so it also holds what is logged while the page is created.
TEST(SecurityValues, WithoutACurrentPrinterNothingIsStoredAndTheRowsKeepTheirValues) {
  const ScopedPreferenceFile preferences{std::nullopt};
  const toolkit::ScopedLogCapture log;
  const Dialog dialog{productPpd(), ""};
  const OpenPanel panel{kSecurityBundle, dialog};
  ASSERT_TRUE(panel);
  ASSERT_TRUE(choose(panel.popUp("waitModePopUp"), "secure"));
  auto* field = panel.control<toolkit::NSTextField>("secureIDEditText");
  toolkit::NSText* editor = field->beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*cf::str("77")));
  ASSERT_TRUE(editor->insertNewline());
  EXPECT_TRUE(panel->saveValuesAndReturnError(nullptr));
  // Return and the save had nowhere to store the text, yet the control must still show it, and
  // likewise the pop-up its choice.
  EXPECT_EQ(text(field->stringValue().get()), "77");
  EXPECT_EQ(stateOf(*panel.popUp("waitModePopUp")).selected, "secure");
  const auto* product = cf::as<cf::Dictionary>(dialog.settings->value("vezel4"));
  ASSERT_NE(product, nullptr);
  // The product's dictionary exists but must stay empty: no values may end up in it under a queue
  // that isn't there.
  EXPECT_EQ(product->count(), 0);
  // The job ticket's lines for the missing model dictionary, and nothing else.
  ASSERT_FALSE(log.lines().empty());
  for (const std::string& line : log.lines()) {
    EXPECT_TRUE(line == "PDECoreGetModelDictionary error3" ||
                line == "PDECoreGetModelDictionary ERR")
        << line;
  }
}

// The page refreshes when the paper changes: a constraint from another page's stored value
// (collation off, stored by the Finishing page) now rules the proof print out.
TEST(SecurityValues, APaperChangeRefreshesThePage) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  const long proof = itemOfChoice(*page.waitMode(), "proofmode");
  // Guards the casts below. An item that isn't found gives a negative index, which would turn into
  // a huge one as size_t.
  ASSERT_GE(proof, 0);
  EXPECT_TRUE(stateOf(*page.waitMode()).itemsEnabled[static_cast<std::size_t>(proof)]);
  // Stored behind the page's back, so nothing on the page changes yet. It is the paper change that
  // makes the page look at the constraints again.
  modelOf(*page.dialog.settings)->setValue("OVCollate", cf::str("False"));
  changePaper(page.dialog, "A5", 420, 595);
  EXPECT_FALSE(stateOf(*page.waitMode()).itemsEnabled[static_cast<std::size_t>(proof)]);
  EXPECT_FALSE(page.chooseMode("proofmode"));
}

TEST(SecurityValues, LeavingThePageAbortsEditingInTheEnabledFields) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("secure"));
  toolkit::NSTextField* field = page.field("secureIDEditText");
  toolkit::NSText* editor = field->beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*cf::str("99")));
  // Leaving must be allowed and must also end the edit. No Return was pressed, so the text left in
  // the field shows that ending the edit kept the typed characters.
  EXPECT_TRUE(page.panel->shouldHide());
  EXPECT_EQ(field->currentEditor(), nullptr);
  EXPECT_EQ(text(field->stringValue().get()), "99");
}

// --- Checks and alerts ---------------------------------------------------------------------------

constexpr const char* kSecureEmptyAtPrint =
    "Secure print ID is empty. Secure print needs it: enter the Secure print ID, then print "
    "again.\n";
// Each message ends with a newline, so several can be joined into the text of one alert. The save
// messages report a mode already turned off; the print messages ask for the missing entry, because
// there the mode stays on.
constexpr const char* kSecureEmptyAtSave =
    "Secure print has been turned off because Secure print ID is empty.\n";
constexpr const char* kBoxEmptyAtPrint =
    "Box number is empty. Storing in a document box needs it: enter the Box number, then print "
    "again.\n";
constexpr const char* kBoxEmptyAtSave =
    "Storing in a document box has been turned off because Box number is empty.\n";
// One text for both timings: the zero cases expect the same message at print and at save, although
// only the save turns the mode off.
constexpr const char* kBoxZero = "Box number must be 1 or more: there is no document box 0.\n";
constexpr const char* kUserEmptyAtPrint =
    "User name is empty. User authentication needs it: enter the User name, then print again.\n";
constexpr const char* kUserEmptyAtSave =
    "User authentication has been turned off because User name is empty.\n";

// Selects the host call under test. kPrint calls shouldPrint, which refuses and leaves the modes
// alone when a field is missing; kSave calls saveValuesAndReturnError, which succeeds but turns
// the modes concerned off.
enum class Timing { kPrint, kSave };

struct AlertCase {
  std::string name;
  // Brings the page into the state to be checked. It must not cause an alert itself, which the
  // test asserts before it goes on.
  std::function<void(const SecurityPage&)> setUp;
  Timing timing;
  // The complete message, with the parts joined when two fields are missing.
  std::string alert;  // "": no alert
  // Stored afterwards.
  std::string waitMode;
  std::string authentication;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct has no printer, and a failure would show its raw bytes instead of the case's name.
void PrintTo(const AlertCase& c, std::ostream* out) { *out << c.name; }

class SecurityCheck : public ::testing::TestWithParam<AlertCase> {};

// Runs one host call on a prepared page and checks the alert, the stored values and the controls.
// The stored mode and the pop-up are both compared with the same expected choice, so a reset that
// reaches only one of them fails.
TEST_P(SecurityCheck, ShowsOneAlertForEveryMissingFieldOfTheChosenModes) {
  const AlertCase& c = GetParam();
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  c.setUp(page);
  ASSERT_TRUE(page.alerts.messages().empty());
  std::vector<std::string> shownBefore;
  // The texts are noted before the call, because neither a refused print nor a mode turned off may
  // change what the user typed.
  for (const std::string& outlet : kFields) {
    shownBefore.push_back(text(page.field(outlet)->stringValue().get()));
  }

  if (c.timing == Timing::kPrint) {
    // The answer to the host and the alert go together: printing is refused exactly when an alert
    // is expected.
    EXPECT_EQ(page.panel->shouldPrint(), c.alert.empty());
    // A refused print hands nothing to the job; the page keeps the user's entries.
    EXPECT_EQ(page.printed("WaitMode"), c.alert.empty() ? c.waitMode : "(none)");
  } else {
    EXPECT_TRUE(page.panel->saveValuesAndReturnError(nullptr));
  }
  if (c.alert.empty()) {
    EXPECT_TRUE(page.alerts.messages().empty());
  } else {
    // Comparing with a one-element list also checks the count: two missing fields must give one
    // alert with both lines, not two alerts.
    EXPECT_EQ(page.alerts.messages(), std::vector<std::string>{c.alert});
    EXPECT_EQ(page.alerts.informativeTexts(), std::vector<std::string>{""});
    // The recorder would add "+alternate" or "+other" to the title, so plain "OK" means that the
    // alert has no further buttons.
    EXPECT_EQ(page.alerts.buttons(), std::vector<std::string>{"OK"});
  }
  EXPECT_EQ(page.stored("WaitMode"), c.waitMode);
  EXPECT_EQ(stateOf(*page.waitMode()).selected, c.waitMode);
  EXPECT_EQ(page.stored("OVAuthentication"), c.authentication);
  EXPECT_EQ(page.authentication()->state() == toolkit::NSOnState, c.authentication == "True");
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    EXPECT_EQ(text(page.field(kFields[i])->stringValue().get()), shownBefore[i]) << kFields[i];
  }
}

// Returns a set-up function for secure mode with this ID. An empty one skips the typing, as
// page.type() would press backspace in an already empty field. A failed ASSERT_TRUE ends only the
// lambda, not the test that called it.
const auto secureWithId = [](std::string id) {
  return [id](const SecurityPage& page) {
    ASSERT_TRUE(page.chooseMode("secure"));
    if (!id.empty()) {
      ASSERT_TRUE(page.type("secureIDEditText", id));
    }
  };
};
// The same for storing in a box. The field drops anything but digits, so the cases pass digits or
// nothing.
const auto boxWithNumber = [](std::string number) {
  return [number](const SecurityPage& page) {
    ASSERT_TRUE(page.chooseMode("store"));
    if (!number.empty()) {
      ASSERT_TRUE(page.type("boxNumberEditText", number));
    }
  };
};
// Selects the private user first whatever `row` says, because the name field takes input only
// then. Choosing `row` afterwards lets a case end with the public user while a private user's name
// is still in the field.
const auto userWithName = [](long row, std::string name) {
  return [row, name](const SecurityPage& page) {
    ASSERT_TRUE(page.authenticateAs(1));
    if (!name.empty()) {
      ASSERT_TRUE(page.type("userNameEditText", name));
    }
    ASSERT_TRUE(page.userType()->userSelectCellAtRow(row, 0));
  };
};

// Compare the pairs that share a set-up. An empty ID at print leaves "secure" stored; the same at
// save leaves "normal". "000" is as much a zero as "0", and a single space is enough for a user
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityCheck,
    ::testing::Values(
        AlertCase{"secureEmptyAtPrint", secureWithId(""), Timing::kPrint, kSecureEmptyAtPrint,
                  "secure", "False"},
        AlertCase{"secureEmptyAtSave", secureWithId(""), Timing::kSave, kSecureEmptyAtSave,
                  "normal", "False"},
        AlertCase{"secureWithId", secureWithId("1234"), Timing::kPrint, "", "secure", "False"},
        AlertCase{"boxZeroAtPrint", boxWithNumber("0"), Timing::kPrint, kBoxZero, "store", "False"},
        AlertCase{"boxZerosAtSave", boxWithNumber("000"), Timing::kSave, kBoxZero, "normal",
                  "False"},
        AlertCase{"boxEmptyAtPrint", boxWithNumber(""), Timing::kPrint, kBoxEmptyAtPrint, "store",
                  "False"},
        AlertCase{"boxEmptyAtSave", boxWithNumber(""), Timing::kSave, kBoxEmptyAtSave, "normal",
                  "False"},
        AlertCase{"boxAndPrivateUserEmptyAtPrint",
                  [](const SecurityPage& page) {
                    // Each helper returns a function, which is called here with the page. Neither
                    // set-up undoes the other, so both checks fail at once; the box message comes
                    // first in the joined text.
                    boxWithNumber("")(page);
                    userWithName(1, "")(page);
                  },
                  Timing::kPrint, std::string{kBoxEmptyAtPrint} + kUserEmptyAtPrint, "store",
                  "True"},
        AlertCase{"boxAndPrivateUserEmptyAtSave",
                  [](const SecurityPage& page) {
                    // The same state as in the print case, but the save turns both modes off
                    // together: the output mode goes to normal and authentication to False.
                    boxWithNumber("")(page);
                    userWithName(1, "")(page);
                  },
                  Timing::kSave, std::string{kBoxEmptyAtSave} + kUserEmptyAtSave, "normal",
                  "False"},
        AlertCase{"privateUserEmptyAtSave", userWithName(1, ""), Timing::kSave, kUserEmptyAtSave,
                  "normal", "False"},
        AlertCase{"publicUserIsNeverChecked", userWithName(0, ""), Timing::kPrint, "", "normal",
                  "True"},
        AlertCase{"aSpaceIsAUserName", userWithName(1, " "), Timing::kPrint, "", "normal", "True"}),
    panelkit::testing::CaseName{});

TEST(SecurityCheck, AResetModeDisablesItsFieldsAndAReturnedDefaultIsWhatThePPDSays) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("secure"));
  ASSERT_TRUE(page.type("securePasswordEditText", "pw"));
  // The ID was left empty, so this save is the one that resets the mode; the password alone
  // doesn't satisfy the check.
  EXPECT_TRUE(page.panel->saveValuesAndReturnError(nullptr));
  expectGroup(page, kSecureGroup, false, "after the reset");
  // The password stays in its field and is stored.
  EXPECT_EQ(page.stored(kSecureKey).size(), 288U);
  // The PPD mark is not touched by the reset.
  EXPECT_TRUE(cupsapi::isMarked(*page.dialog.ppd, "WaitMode", "secure"));
}

// Printing turns "0042" into the integer 42 and hands on its nibble text 3432, both in the job's
// settings and in the model dictionary. The field isn't rewritten, so the model and the page
// differ until the next refresh.
TEST(SecurityPrint, TheBoxNumberGoesToTheJobAsItsIntegerWhileThePageKeepsItsText) {
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  ASSERT_TRUE(page.chooseMode("storeprint"));
  ASSERT_TRUE(page.type("boxNumberEditText", "0042"));
  EXPECT_TRUE(page.panel->shouldPrint());
  EXPECT_EQ(page.printed(kBoxNumber), "3432");
  EXPECT_EQ(page.stored(kBoxNumber), "3432");
  EXPECT_EQ(page.printed("WaitMode"), "storeprint");
  EXPECT_EQ(page.printed(kLoginName), "Ann Example");
  EXPECT_EQ(text(page.field("boxNumberEditText")->stringValue().get()), "0042");
  // The next refresh stores the text as typed again.
  page.panel->willShow();
  // The refresh takes the text from the field again: 0, 0, 4, 2 give 30 30 34 32, with the zeros
  // back.
  EXPECT_EQ(page.stored(kBoxNumber), "30303432");
}

// --- Summary -------------------------------------------------------------------------------------

struct SummaryCase {
  std::string name;
  std::function<void(const SecurityPage&)> setUp;
  // The expected title and value pairs in display order; a line that must not appear is checked by
  // its absence here.
  Lines lines;
};

void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

class SecuritySummary : public ::testing::TestWithParam<SummaryCase> {};

// Compares the full list of lines, so a password or a field of another mode that slips into the
// summary fails the case.
TEST_P(SecuritySummary, ListsTheLinesOfTheChosenModes) {
  const SummaryCase& c = GetParam();
  const SecurityPage page;
  ASSERT_TRUE(page.panel);
  c.setUp(page);
  const auto summary = page.panel->summaryInfo();
  EXPECT_EQ(summaryLines(*summary), c.lines);
  // The summary holds one entry more than the lines that summaryLines gives, so an additional
  // entry that isn't a line would be noticed here.
  EXPECT_EQ(summary->count(), static_cast<long>(c.lines.size()) + 1);
}

// Also expected while authentication is off: the summary tells an unauthenticated job and a public
// user's job apart no further than this.
const std::pair<std::string, std::string> kPublicLine{"User authentication", "Public user"};
const std::pair<std::string, std::string> kAccountOff{"Account track", "Off"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SecuritySummary,
    ::testing::Values(SummaryCase{"normal",
                                  [](const SecurityPage&) {},
                                  {{"Output mode", "Normal Print"}, kPublicLine, kAccountOff}},
                      SummaryCase{"secure",
                                  [](const SecurityPage& page) {
                                    secureWithId("1234")(page);
                                    // The password is typed so that its absence from the expected
                                    // lines means something.
                                    ASSERT_TRUE(page.type("securePasswordEditText", "Pa55word"));
                                  },
                                  {{"Output mode", "Secure Print"},
                                   {"Secure print ID", "1234"},
                                   kPublicLine,
                                   kAccountOff}},
                      SummaryCase{"storeWithLeadingZeros",
                                  boxWithNumber("007"),
                                  {{"Output mode", "Store in Document Box"},
                                   {"Box file name", ""},
                                   {"Box number", "7"},
                                   kPublicLine,
                                   kAccountOff}},
                      SummaryCase{"storePrintWithoutANumber",
                                  [](const SecurityPage& page) {
                                    ASSERT_TRUE(page.chooseMode("storeprint"));
                                    // The number is left empty on purpose. The summary shows it as
                                    // an integer, which makes an empty one "0", just as 007
                                    // becomes "7" in the case before.
                                    ASSERT_TRUE(page.type("boxFileNameEditText", "Minutes"));
                                  },
                                  {{"Output mode", "Store and Print"},
                                   {"Box file name", "Minutes"},
                                   {"Box number", "0"},
                                   kPublicLine,
                                   kAccountOff}},
                      SummaryCase{
                          "waitShowsOnlyTheMode",
                          [](const SecurityPage& page) { ASSERT_TRUE(page.chooseMode("wait")); },
                          {{"Output mode", "Hold (Wait)"}, kPublicLine, kAccountOff}},
                      SummaryCase{"privateUser",
                                  [](const SecurityPage& page) {
                                    userWithName(1, "ann")(page);
                                    // As with secure print, the password is entered but must not
                                    // be listed; only the name is.
                                    ASSERT_TRUE(page.type("userPasswordEditText", "user-pass"));
                                  },
                                  {{"Output mode", "Normal Print"},
                                   {"User authentication", "Private user"},
                                   {"User name", "ann"},
                                   kAccountOff}},
                      SummaryCase{"privateThenPublic",
                                  userWithName(0, "ann"),
                                  {{"Output mode", "Normal Print"}, kPublicLine, kAccountOff}},
                      SummaryCase{"privateUserWithAuthenticationOff",
                                  [](const SecurityPage& page) {
                                    userWithName(1, "ann")(page);
                                    // The private row and the name stay on the page, but with the
                                    // check box off the summary goes back to the public line and
                                    // drops the name.
                                    ASSERT_TRUE(page.authentication()->performClick());
                                  },
                                  {{"Output mode", "Normal Print"}, kPublicLine, kAccountOff}},
                      SummaryCase{"accountTrack",
                                  [](const SecurityPage& page) {
                                    ASSERT_TRUE(page.accountTrack()->performClick());
                                    ASSERT_TRUE(page.type("sectionNameEditText", "SALES"));
                                    // The account password is left out of the lines too, although
                                    // the account name is listed.
                                    ASSERT_TRUE(page.type("sectionPasswordEditText", "acct-pw"));
                                  },
                                  {{"Output mode", "Normal Print"},
                                   kPublicLine,
                                   {"Account track", "On"},
                                   {"Account name", "SALES"}}}),
    panelkit::testing::CaseName{});

}  // namespace
}  // namespace vezel4::panels::testing
