// Control binding over real controls, real PPDs and a bundle with a strings table: filling the
// controls, defaults, values in and out of controls, display texts, supported keys and row search.
#include "panelkit/control_binding.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/ppd.h"
#include "host/host.h"
#include "panelkit/control_table.h"
#include "test_dialog.h"
#include "toolkit/toolkit.h"

namespace vezel4::panelkit {
namespace {

using cf::str;
using testing::CaseName;
using testing::fixture;
using testing::text;

// Checks how values travel between a PPD file, a strings bundle and the controls of a printing
// panel. Tests on the fixture build a PanelTable whose rows point at its controls, and the
// function under test then works through those rows. Filling comes first: a pop-up has no items
// until initializeUI has run, so tests that select an item or read its value or text call it
// before anything else. The rows hold plain pointers, so the controls must outlive the table; the
// fixture's shared pointers see to that. Log captures open after the setup, so the lines compared
// come from the calls being tested.
constexpr const char* kLabels = "local.vezel4.test.panelkit.Labels";

// Defaults are marked only when the file opened, because markDefaults takes a reference. A failed
// open comes back as null, and each test asserts on that before using the PPD.
cupsapi::PpdFile openMarked(const std::string& path) {
  auto ppd = cupsapi::openPpd(path.c_str());
  if (ppd != nullptr) cupsapi::markDefaults(*ppd);
  return ppd;
}

// The titles and represented objects of a pop-up's items, as "title=object".
std::vector<std::string> items(const toolkit::NSPopUpButton& popUp) {
  // The title alone could not tell two choices with the same text apart, so the represented
  // object, which holds the choice keyword, is joined to it. The order of the result is the order
  // of the menu.
  std::vector<std::string> result;
  for (long i = 0; i < popUp.numberOfItems(); ++i) {
    const toolkit::NSMenuItem* item = popUp.itemAtIndex(i);
    result.push_back(text(item->title()) + "=" +
                     text(cf::as<cf::String>(item->representedObject())));
  }
  return result;
}

// The controls of a panel like the Security page, with the labels bundle loaded.
class Binding : public ::testing::Test {
 protected:
  // The bundle is loaded by path and then looked up by identifier, because initializeUI is given
  // just the identifier. A failed assertion here makes GoogleTest skip the test body, so no test
  // runs without its strings.
  void SetUp() override {
    labels_ = host::NSBundle::bundleWithPath(fixture("Labels.bundle"));
    ASSERT_NE(labels_, nullptr);
    ASSERT_NE(host::NSBundle::bundleWithIdentifier(kLabels), nullptr);
    // Two rows and one column: row 0 stands for "public" and row 1 for "private". The new matrix
    // has no selected cell, which some tests rely on.
    radio->renewRows(2, 1);
    // The three labels are made read-only like static text, while secureID stays out of the list
    // because it serves as an input field.
    for (auto* label : {waitModeLabel.get(), secureLabel.get(), plainLabel.get()}) {
      label->setEditable(false);
    }
  }

  // Rows in the order and forms of a panel table.
  PanelTable securityTable() {
    // Tests address these rows by position, for example rows[3] for the radio matrix and rows[4]
    // for the text field, so a new row belongs at the end. The setting key and the label key may
    // differ: the collate row reads the option OVCollate but takes its title from "Collate".
    return PanelTable({
        {waitMode.get(), kPanelKindPopUpButton, "WaitMode", str("WaitMode"), nullptr, false},
        {collate.get(), kPanelKindCheckBox, "OVCollate", str("Collate"), nullptr, false},
        {authentication.get(), kPanelKindCheckBox, "OVAuthentication", str("OVAuthentication"),
         nullptr, false},
        {radio.get(), kPanelKindRadioMatrix, "local.orvane.printers.vezel4.userType", nullptr,
         nullptr, false},
        {secureID.get(), kPanelKindEditText, "local.orvane.printers.vezel4.secureName",
         str("SecureID"), nullptr, false},
        {waitModeLabel.get(), kPanelKindStaticText, nullptr, str("WaitMode"), nullptr, true},
        {secureLabel.get(), kPanelKindStaticText, nullptr, str("SecureID"), nullptr, false},
        {plainLabel.get(), kPanelKindStaticText, nullptr, nullptr, nullptr, false},
    });
  }

  // GoogleTest builds a new fixture object for each test, so these controls start fresh and no
  // selection or text leaks from one test into the next.
  std::shared_ptr<toolkit::NSPopUpButton> waitMode = std::make_shared<toolkit::NSPopUpButton>();
  std::shared_ptr<toolkit::NSButton> collate = std::make_shared<toolkit::NSButton>();
  std::shared_ptr<toolkit::NSButton> authentication = std::make_shared<toolkit::NSButton>();
  std::shared_ptr<toolkit::NSMatrix> radio = std::make_shared<toolkit::NSMatrix>();
  std::shared_ptr<toolkit::NSTextField> secureID = std::make_shared<toolkit::NSTextField>();
  std::shared_ptr<toolkit::NSTextField> waitModeLabel = std::make_shared<toolkit::NSTextField>();
  std::shared_ptr<toolkit::NSTextField> secureLabel = std::make_shared<toolkit::NSTextField>();
  std::shared_ptr<toolkit::NSTextField> plainLabel = std::make_shared<toolkit::NSTextField>();

 private:
  // Holds the loaded bundle for as long as the test runs.
  std::shared_ptr<host::NSBundle> labels_;
};

// --- Filling the controls ----------------------------------------------------------------------

TEST_F(Binding, FillsEveryControlFromThePPDAndTheStrings) {
  auto ppd = openMarked(testing::productPpd());
  ASSERT_NE(ppd, nullptr);
  // Stale contents go in first, so the checks below show that the pop-up is rebuilt and the text
  // field cleared, not merely added to.
  waitMode->addItemWithTitle(str("left over"));
  secureID->setStringValue(str("old"));
  // This label's row has neither a setting key nor a label key, so filling has no text to put in
  // and must leave it as it is.
  plainLabel->setStringValue(str("untouched"));
  PanelTable table = securityTable();

  toolkit::ScopedLogCapture log;
  initializeUI(ppd.get(), &table, kLabels);
  EXPECT_TRUE(log.lines().empty());

  // The represented object is the PPD's choice keyword and the title is its display text. Values
  // are read back through the keyword, so a title may change without changing the value.
  EXPECT_EQ(items(*waitMode),
            (std::vector<std::string>{"Normal Print=normal", "Secure Print=secure",
                                      "Store in Document Box=store", "Store and Print=storeprint",
                                      "Hold (Wait)=wait", "Proof Print=proofmode"}));
  EXPECT_EQ(text(collate->title()), "Collate Copies");
  // A key the strings table lacks is its own text, as the bundle's lookup gives it.
  EXPECT_EQ(text(authentication->title()), "OVAuthentication");
  EXPECT_FALSE(authentication->isHidden());
  EXPECT_EQ(text(radio->cellAtRow(0, 0)->title()), "Public User");
  EXPECT_EQ(text(radio->cellAtRow(1, 0)->title()), "Private User");
  EXPECT_EQ(text(secureID->stringValue().get()), "");
  // Of the two labels with a key, the one whose row ends in true comes out with a colon and the
  // other without.
  EXPECT_EQ(text(waitModeLabel->stringValue().get()), "Output Mode:");
  EXPECT_EQ(text(secureLabel->stringValue().get()), "Secure Print ID");
  EXPECT_EQ(text(plainLabel->stringValue().get()), "untouched");
}

TEST_F(Binding, WithoutTheBundleLogsAndShowsLabelsButHidesCheckBoxes) {
  auto ppd = openMarked(testing::productPpd());
  ASSERT_NE(ppd, nullptr);
  // Both controls start hidden, so the visibility checks below show that filling brings them back
  // even when their strings cannot be found.
  waitModeLabel->setHidden(true);
  radio->setHidden(true);
  PanelTable table({
      {waitModeLabel.get(), kPanelKindStaticText, nullptr, str("WaitMode"), nullptr, true},
      {collate.get(), kPanelKindCheckBox, "OVCollate", str("Collate"), nullptr, false},
      {radio.get(), kPanelKindRadioMatrix, "local.orvane.printers.vezel4.userType", nullptr,
       nullptr, false},
      {waitMode.get(), kPanelKindPopUpButton, "WaitMode", str("WaitMode"), nullptr, false},
  });

  toolkit::ScopedLogCapture log;
  initializeUI(ppd.get(), &table, "local.vezel4.test.NoSuchBundle");
  // The lines come in row order, one for each row that needed a string. The pop-up adds none,
  // since its titles come from the PPD.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"init StaticText Error!", "init CheckBox Error!",
                                                   "init RadioButton Error!"}));
  EXPECT_FALSE(waitModeLabel->isHidden());
  EXPECT_EQ(text(waitModeLabel->stringValue().get()), "");
  // A check box without a title is hidden, while a radio matrix in the same position stays visible
  // with null cell titles.
  EXPECT_TRUE(collate->isHidden());
  EXPECT_FALSE(radio->isHidden());
  EXPECT_EQ(radio->cellAtRow(0, 0)->title(), nullptr);
  EXPECT_EQ(waitMode->numberOfItems(), 6);  // the pop-up needs no strings
}

TEST_F(Binding, APopUpWhoseOptionIsMissingIsEmptiedAndHiddenWithNoDefault) {
  // This PPD has no WaitMode option, unlike the product PPD used by the tests above.
  auto ppd = openMarked(fixture("binding.ppd"));
  ASSERT_NE(ppd, nullptr);
  waitMode->addItemWithTitle(str("left over"));
  PanelTable table(
      {{waitMode.get(), kPanelKindPopUpButton, "WaitMode", str("WaitMode"), nullptr, false}});
  toolkit::ScopedLogCapture log;
  initializeUI(ppd.get(), &table, kLabels);
  EXPECT_EQ(waitMode->numberOfItems(), 0);
  EXPECT_TRUE(waitMode->isHidden());
  EXPECT_EQ(getDefaultValueFromPPD(ppd.get(), "WaitMode"), nullptr);
  // The capture is still open here, so the single line expected at the end also shows that neither
  // the default lookup nor setDefaults logs a missing option. The row's value stays null.
  setDefaults(ppd.get(), &table);
  EXPECT_EQ(table.rows()[0].value, nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"init Popup Error!"});
}

TEST_F(Binding, ChoicesWithTheSameTitleKeepAnItemEach) {
  auto ppd = openMarked(fixture("binding.ppd"));
  ASSERT_NE(ppd, nullptr);
  // The choices First and Last share the title "Same". AppKit's addItemWithTitle removes an
  // earlier item with the same title; filling that way would leave two items and move Last from
  // index 2 to index 1.
  PanelTable table({{waitMode.get(), kPanelKindPopUpButton, "Repeated", nullptr, nullptr, false}});
  initializeUI(ppd.get(), &table, kLabels);
  // Item i is choice i, as the constraints and the job ticket take it.
  EXPECT_EQ(items(*waitMode),
            (std::vector<std::string>{"Same=First", "Other=Middle", "Same=Last"}));
  EXPECT_EQ(waitMode->indexOfSelectedItem(), 0);
}

// --- Defaults
// ----------------------------------------------------------------------------------------

TEST_F(Binding, DefaultsComeFromThePPDOrTheFixedValues) {
  auto ppd = openMarked(testing::productPpd());
  ASSERT_NE(ppd, nullptr);
  PanelTable table = securityTable();
  initializeUI(ppd.get(), &table, kLabels);
  // Each control is moved away from its expected default first, so the checks after setDefaults
  // cannot pass on leftover state.
  waitMode->selectItemAtIndex(3);
  collate->setState(toolkit::NSOffState);
  secureID->setStringValue(str("typed"));
  auto localCheckBox = std::make_shared<toolkit::NSButton>();
  localCheckBox->setState(toolkit::NSOnState);
  // This key names a setting that is not a PPD option. Its default is the fixed value "False",
  // which also has to switch the box off although it was on.
  PanelTable extra({{localCheckBox.get(), kPanelKindCheckBox, "local.orvane.printers.vezel4.flag",
                     str("Flag"), nullptr, false}});

  toolkit::ScopedLogCapture log;
  setDefaults(ppd.get(), &table);
  setDefaults(ppd.get(), &extra);
  EXPECT_TRUE(log.lines().empty());
  // Taken after setDefaults, which writes the default into each row's value as well as into the
  // control. The checks below look at both sides.
  const auto rows = table.rows();
  EXPECT_EQ(text(rows[0].value.get()), "normal");
  EXPECT_EQ(waitMode->indexOfSelectedItem(), 0);
  EXPECT_EQ(text(rows[1].value.get()), "True");  // DefaultOVCollate
  EXPECT_EQ(collate->state(), toolkit::NSOnState);
  EXPECT_EQ(text(rows[3].value.get()), "public");
  EXPECT_EQ(radio->selectedRow(), -1);  // no cell selected yet: the matrix stays as it is
  EXPECT_EQ(text(rows[4].value.get()), "");
  EXPECT_EQ(text(secureID->stringValue().get()), "");
  EXPECT_EQ(rows[5].value, nullptr);  // static text has no value
  EXPECT_EQ(text(extra.rows()[0].value.get()), "False");
  EXPECT_EQ(localCheckBox->state(), toolkit::NSOffState);
}

TEST(DefaultValue, IsThePPDDefaultChoice) {
  auto ppd = openMarked(fixture("binding.ppd"));
  ASSERT_NE(ppd, nullptr);
  // The result is the choice keyword, not its display text. An unknown option, a null key and a
  // null PPD all give null, so a caller needs a single check.
  EXPECT_EQ(text(getDefaultValueFromPPD(ppd.get(), "Mode").get()), "secure");
  EXPECT_EQ(getDefaultValueFromPPD(ppd.get(), "NoSuchOption"), nullptr);
  EXPECT_EQ(getDefaultValueFromPPD(ppd.get(), nullptr), nullptr);
  EXPECT_EQ(getDefaultValueFromPPD(nullptr, "Mode"), nullptr);
}

// --- Showing values
// -----------------------------------------------------------------------------------

struct ShowCase {
  const char* name;
  // Selects the table row that the test works on.
  std::int16_t kind;
  // Null in one case, to show that an edit field ignores a missing value.
  cf::StringRef value;
  // 0 when the value was taken or there was nothing to do, 1 when the control has no matching
  // state.
  int result;
  const char* log;    // null: no line
  const char* shown;  // the control's value afterwards (getPPDValueFromControl)
};

// Binding is not a parameterized fixture, so the parameter comes in through WithParamInterface.
// The controls and the strings bundle are set up as for the other Binding tests.
class ShowValue : public Binding, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowValue, SetsTheControlOrReportsThatTheValueDoesNotFit) {
  const auto& c = GetParam();
  auto ppd = openMarked(fixture("binding.ppd"));
  ASSERT_NE(ppd, nullptr);
  PanelTable table({{waitMode.get(), kPanelKindPopUpButton, "Mode", nullptr, nullptr, false},
                    {collate.get(), kPanelKindCheckBox, "Collate", nullptr, nullptr, false},
                    {radio.get(), kPanelKindRadioMatrix, "userType", nullptr, nullptr, false},
                    {secureID.get(), kPanelKindEditText, "secureName", nullptr, nullptr, false},
                    {plainLabel.get(), kPanelKindStaticText, nullptr, nullptr, nullptr, false}});
  initializeUI(ppd.get(), &table, kLabels);
  // These four calls fix the starting values "normal", "True", "public" and "before". A value that
  // does not fit must leave the control at its starting value, which is what the rejected cases
  // list as shown.
  waitMode->selectItemAtIndex(0);
  collate->setState(toolkit::NSOnState);
  radio->selectCellAtRow(0, 0);
  secureID->setStringValue(str("before"));
  PanelTableRow* row = nullptr;
  // The table has one row of each kind, so the match is unique. The pointer leads into the table's
  // own block and stays valid while the table is neither moved nor destroyed.
  for (PanelTableRow& r : table.rows()) {
    if (r.kind == c.kind) row = &r;
  }
  ASSERT_NE(row, nullptr);

  toolkit::ScopedLogCapture log;
  EXPECT_EQ(setPPDValueToControl(row, c.value.get()), c.result);
  // Compared before the value is read back, so these are the lines of the setting call alone.
  EXPECT_EQ(log.lines(),
            c.log != nullptr ? std::vector<std::string>{c.log} : std::vector<std::string>{});
  EXPECT_EQ(text(getPPDValueFromControl(row).get()), c.shown);
}

// Matching is exact and goes by keyword. "Store in Box" is the display text of a choice and is
// refused, while "store" is accepted; "false" and "Private" fail on letter case alone. Static text
// accepts anything, returns 0 and still reads back as null.
INSTANTIATE_TEST_SUITE_P(
    All, ShowValue,
    ::testing::Values(
        ShowCase{"popUpChoice", kPanelKindPopUpButton, str("store"), 0, nullptr, "store"},
        ShowCase{"popUpNoChoice", kPanelKindPopUpButton, str("Store in Box"), 1,
                 "[PopUp] index is Not Found", "normal"},
        ShowCase{"checkBoxFalse", kPanelKindCheckBox, str("False"), 0, nullptr, "False"},
        ShowCase{"checkBoxTrue", kPanelKindCheckBox, str("True"), 0, nullptr, "True"},
        ShowCase{"checkBoxOtherCase", kPanelKindCheckBox, str("false"), 1, "[CheckBox] Error!",
                 "True"},
        ShowCase{"radioPrivate", kPanelKindRadioMatrix, str("private"), 0, nullptr, "private"},
        ShowCase{"radioPublic", kPanelKindRadioMatrix, str("public"), 0, nullptr, "public"},
        ShowCase{"radioOther", kPanelKindRadioMatrix, str("Private"), 1, "[RadioButton] Error!",
                 "public"},
        ShowCase{"editText", kPanelKindEditText, str("3132"), 0, nullptr, "3132"},
        ShowCase{"editTextNull", kPanelKindEditText, nullptr, 0, nullptr, "before"},
        ShowCase{"staticText", kPanelKindStaticText, str("x"), 0, nullptr, "(null)"}),
    CaseName{});

TEST_F(Binding, RadioValuesWithNoCellSelectedLeaveTheMatrixAlone) {
  PanelTable table({{radio.get(), kPanelKindRadioMatrix, "userType", nullptr, nullptr, false}});
  PanelTableRow* row = &table.rows()[0];
  // Setting a radio value returns 0 even when no cell is selected, although the selection stays at
  // -1. A result of 0 therefore does not prove that the matrix now shows the value.
  EXPECT_EQ(setPPDValueToControl(row, str("private").get()), 0);
  EXPECT_EQ(radio->selectedRow(), -1);
  EXPECT_EQ(setPPDValueToControl(row, str("public").get()), 0);
  EXPECT_EQ(radio->selectedRow(), -1);
  EXPECT_EQ(text(getPPDValueFromControl(row).get()), "public");  // no selection reads as public
  // A null row counts as nothing to do, not as a value that does not fit.
  EXPECT_EQ(setPPDValueToControl(nullptr, str("public").get()), 0);
}

// --- Reading values
// ------------------------------------------------------------------------------------

TEST_F(Binding, ReadsTheValueFormsOfEveryKind) {
  auto ppd = openMarked(fixture("binding.ppd"));
  ASSERT_NE(ppd, nullptr);
  // A third row has no meaning in the public and private pair, so this matrix can be put in a
  // state that has no value.
  auto tall = std::make_shared<toolkit::NSMatrix>();
  tall->renewRows(3, 1);
  PanelTable table({{waitMode.get(), kPanelKindPopUpButton, "Mode", nullptr, nullptr, false},
                    {collate.get(), kPanelKindCheckBox, "Collate", nullptr, nullptr, false},
                    {radio.get(), kPanelKindRadioMatrix, "userType", nullptr, nullptr, false},
                    {tall.get(), kPanelKindRadioMatrix, "userType", nullptr, nullptr, false}});
  initializeUI(ppd.get(), &table, kLabels);
  const auto rows = table.rows();

  // Index -1 clears the selection. The value is then null, not the keyword of the first item.
  waitMode->selectItemAtIndex(-1);
  EXPECT_EQ(getPPDValueFromControl(&rows[0]), nullptr);
  waitMode->selectItemAtIndex(1);
  EXPECT_EQ(text(getPPDValueFromControl(&rows[0]).get()), "secure");

  // Mixed state has to be allowed before it is set, since an NSButton otherwise has just on and
  // off. It matches neither "True" nor "False" and so reads as null.
  collate->setAllowsMixedState(true);
  collate->setState(toolkit::NSMixedState);
  EXPECT_EQ(getPPDValueFromControl(&rows[1]), nullptr);

  radio->selectCellAtRow(1, 0);
  EXPECT_EQ(text(getPPDValueFromControl(&rows[2]).get()), "private");
  // Row 1 reads as "private" in the check above, but row 2 has no name and gives null instead of
  // falling back to either value.
  tall->selectCellAtRow(2, 0);
  EXPECT_EQ(getPPDValueFromControl(&rows[3]), nullptr);
  EXPECT_EQ(getPPDValueFromControl(nullptr), nullptr);
}

// --- Display texts -------------------------------------------------------------------------------

TEST(ChoiceText, MatchesTheChoiceKeywordExactly) {
  auto ppd = openMarked(fixture("binding.ppd"));
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(text(getLocalizeValueFromPPD(ppd.get(), "Mode", str("secure").get()).get()),
            "Secure Print");
  // "Secure" differs from the keyword "secure" in one capital letter, which is enough to find
  // nothing. Callers have to pass the keyword as the PPD spells it.
  EXPECT_EQ(getLocalizeValueFromPPD(ppd.get(), "Mode", str("Secure").get()), nullptr);
  EXPECT_EQ(getLocalizeValueFromPPD(ppd.get(), "NoSuchOption", str("secure").get()), nullptr);
  EXPECT_EQ(getLocalizeValueFromPPD(nullptr, "Mode", str("secure").get()), nullptr);
}

// One check box state together with the PPD option it belongs to. The display text "(null)" stands
// for a null result, as text() prints it.
struct DisplayCase {
  const char* name;
  const char* option;
  int state;
  const char* display;
};

class CheckBoxDisplay : public ::testing::TestWithParam<DisplayCase> {};

// The box state picks the choice True or False, and the option's text for that choice is the
// result. Where the PPD has no such choice, "On" or "Off" takes its place.
TEST_P(CheckBoxDisplay, IsThePPDTextOfTrueOrFalseElseOnOrOff) {
  const auto& c = GetParam();
  auto ppd = openMarked(fixture("check_boxes.ppd"));
  ASSERT_NE(ppd, nullptr);
  auto box = std::make_shared<toolkit::NSButton>();
  // Needed for the mixed case; the on and off cases work the same with it.
  box->setAllowsMixedState(true);
  box->setState(c.state);
  // The table is not passed to initializeUI, so the box keeps exactly the state set above.
  const PanelTable table({{box.get(), kPanelKindCheckBox, c.option, nullptr, nullptr, false}});
  EXPECT_EQ(text(getLocalizeValueFromControl(&table.rows()[0], ppd.get()).get()), c.display);
}

// Collate has texts for both choices, OnOff has neither a True nor a False choice, and Missing is
// not in the PPD at all. The last two end in the same fallback, so an absent option is no error
// here.
INSTANTIATE_TEST_SUITE_P(
    All, CheckBoxDisplay,
    ::testing::Values(DisplayCase{"onWithTrue", "Collate", toolkit::NSOnState, "Collated"},
                      DisplayCase{"offWithFalse", "Collate", toolkit::NSOffState, "Uncollated"},
                      DisplayCase{"onWithoutTrue", "OnOff", toolkit::NSOnState, "On"},
                      DisplayCase{"offWithoutFalse", "OnOff", toolkit::NSOffState, "Off"},
                      DisplayCase{"onWithoutOption", "Missing", toolkit::NSOnState, "On"},
                      DisplayCase{"mixed", "Collate", toolkit::NSMixedState, "(null)"}),
    CaseName{});

TEST_F(Binding, DisplayTextsOfTheOtherKinds) {
  auto ppd = openMarked(fixture("binding.ppd"));
  ASSERT_NE(ppd, nullptr);
  PanelTable table({{waitMode.get(), kPanelKindPopUpButton, "Mode", nullptr, nullptr, false},
                    {secureID.get(), kPanelKindEditText, "secureName", nullptr, nullptr, false},
                    {radio.get(), kPanelKindRadioMatrix, "userType", nullptr, nullptr, false},
                    {plainLabel.get(), kPanelKindStaticText, nullptr, nullptr, nullptr, false}});
  initializeUI(ppd.get(), &table, kLabels);
  waitMode->selectItemAtIndex(2);
  secureID->setStringValue(str("ABC"));
  radio->selectCellAtRow(0, 0);
  plainLabel->setStringValue(str("label"));
  const auto rows = table.rows();
  // Item 2 gives the text a user sees, "Store in Box", where getPPDValueFromControl would give the
  // choice keyword.
  EXPECT_EQ(text(getLocalizeValueFromControl(&rows[0], ppd.get()).get()), "Store in Box");
  EXPECT_EQ(text(getLocalizeValueFromControl(&rows[1], ppd.get()).get()), "ABC");
  // A radio matrix and static text have no display text here, even though a cell is selected and
  // the label holds a string.
  EXPECT_EQ(getLocalizeValueFromControl(&rows[2], ppd.get()), nullptr);
  EXPECT_EQ(getLocalizeValueFromControl(&rows[3], ppd.get()), nullptr);
  waitMode->selectItemAtIndex(-1);
  EXPECT_EQ(getLocalizeValueFromControl(&rows[0], ppd.get()), nullptr);
}

// --- Supported keys, row search, model check ----------------------------------------------------

TEST_F(Binding, SupportedKeysAreTheLabelKeysOfEveryRowButStaticText) {
  // The table can be used unfilled, because the keys come from the rows and not from the controls.
  const PanelTable table = securityTable();
  const auto keys = CustomSupportedPPDOptionKeys(&table);
  ASSERT_NE(keys, nullptr);
  std::vector<std::string> names;
  for (long i = 0; i < keys->count(); ++i)
    names.push_back(text(cf::as<cf::String>(keys->valueAtIndex(i))));
  // The radio row has no label key and adds nothing. The static rows repeat WaitMode and SecureID,
  // so including them would list both names twice.
  EXPECT_EQ(names,
            (std::vector<std::string>{"WaitMode", "Collate", "OVAuthentication", "SecureID"}));
  // Without a table the result is an empty array, not null, so a caller can loop over it without a
  // check.
  const auto none = CustomSupportedPPDOptionKeys(nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->count(), 0);
}

TEST_F(Binding, RowSearchFindsTheFirstRowOfAControl) {
  auto stranger = std::make_shared<toolkit::NSButton>();
  // The collate button is in rows 1 and 2, so the lower index has to win. The end row in the
  // middle stops the search, which hides the row behind it.
  const PanelTable table({{waitMode.get(), kPanelKindPopUpButton, "Mode", nullptr, nullptr, false},
                          {collate.get(), kPanelKindCheckBox, "Collate", nullptr, nullptr, false},
                          {collate.get(), kPanelKindCheckBox, "Other", nullptr, nullptr, false},
                          {nullptr, kPanelKindEnd, nullptr, nullptr, nullptr, false},
                          {stranger.get(), kPanelKindCheckBox, "Late", nullptr, nullptr, false}});
  EXPECT_EQ(searchTableIndex(&table, collate.get()), 1);
  EXPECT_EQ(searchTableIndex(&table, waitMode.get()), 0);
  EXPECT_EQ(searchTableIndex(&table, stranger.get()), -1);  // after the end row
  // The end row's control is null too, yet a search for null must not return its index 3.
  EXPECT_EQ(searchTableIndex(&table, nullptr), -1);
  EXPECT_EQ(searchTableIndex(nullptr, collate.get()), -1);
}

TEST(ModelCheck, AcceptsNoPPD) {
  auto ppd = openMarked(testing::productPpd());
  ASSERT_NE(ppd, nullptr);
  // The file opened and was marked, so false is the function's answer about a complete PPD and not
  // the result of a failed open.
  EXPECT_FALSE(checkPPDModelName(ppd.get()));
  EXPECT_FALSE(checkPPDModelName(nullptr));
}

}  // namespace
}  // namespace vezel4::panelkit
