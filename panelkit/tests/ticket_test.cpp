// Print settings and the job ticket: the model dictionary per queue, saving and loading panel
// tables, the copy to the top level, and recording choices in the dictionary and the PPD marks.
#include "panelkit/ticket.h"

#include <gtest/gtest.h>

#include <array>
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
using testing::Dialog;
using testing::fixture;
using testing::PanelRecords;
using testing::storedModel;
using testing::storedText;
using testing::text;

// Gives the keyword of the choice now marked in the PPD as a copy, so a result stays valid after
// later marking. An option without a marked choice gives "(none)", the same text storedText uses,
// which lets one expected value serve both checks. The PPD itself must not be null.
std::string marked(ppd_file_t* ppd, const char* option) {
  const ppd_choice_t* choice = cupsapi::findMarkedChoice(*ppd, option);
  return choice != nullptr ? choice->choice : "(none)";
}

// A null `value` stays a null string instead of becoming an empty one, because the tests treat a
// row without a value differently from a row that has one.
PanelTableRow valueRow(std::int16_t kind, const char* key, const char* value) {
  return PanelTableRow{nullptr, kind, key, nullptr, value != nullptr ? str(value) : nullptr, false};
}

// --- Model dictionary
// ------------------------------------------------------------------------------

TEST(ModelDictionary, FirstUseMakesBothLevelsEvenWithNothingToWrite) {
  Dialog dialog(testing::productPpd(), "Office_T410");
  // The null table supplies no rows, so whatever exists afterwards was made by the lookup of the
  // model dictionary and not by storing a value.
  ticketWritePrintSettings(nullptr, dialog.settings.get(), dialog.session.get());
  const cf::Dictionary* model = storedModel(*dialog.settings, "Office_T410");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->count(), 0);
  EXPECT_NE(cf::as<cf::MutableDictionary>(dialog.settings->value("vezel4")), nullptr);
  // Compares addresses: a later lookup must return the dictionary made by the first call. A fresh
  // one each time would drop what other panels had stored.
  EXPECT_EQ(ticketGetModelDictionary(dialog.settings.get(), dialog.session.get()), model);
  EXPECT_EQ(text(ticketGetPrintQueueName(dialog.session.get())), "Office_T410");
}

TEST(ModelDictionary, WithoutAPrinterThereIsNoneButTheProductLevelIsMade) {
  // An empty queue name makes Dialog skip setCurrentPrinter, so the session has no printer to take
  // a name from.
  Dialog dialog(testing::productPpd(), "");
  EXPECT_EQ(ticketGetPrintQueueName(dialog.session.get()), nullptr);
  EXPECT_EQ(ticketGetModelDictionary(dialog.settings.get(), dialog.session.get()), nullptr);
  // The failed lookup still leaves a trace: the "vezel4" level is there although no queue level
  // could be added below it.
  EXPECT_NE(cf::as<cf::MutableDictionary>(dialog.settings->value("vezel4")), nullptr);
  EXPECT_EQ(ticketGetModelDictionary(nullptr, dialog.session.get()), nullptr);
}

TEST(ModelDictionary, AQueueEntryOfAnotherTypeGivesNone) {
  Dialog dialog(testing::productPpd(), "Queue1");
  // The product level is valid here, so the null result can come only from the string that sits
  // where the queue's dictionary belongs.
  auto product = cf::MutableDictionary::create();
  product->setValue("Queue1", str("not a dictionary"));
  dialog.settings->setValue("vezel4", product, false);
  EXPECT_EQ(ticketGetModelDictionary(dialog.settings.get(), dialog.session.get()), nullptr);
}

// --- Saving and loading panel tables
// ------------------------------------------------------------------

TEST(PanelTableStorage, TwoPanelsOfOneQueueKeepBothAndBothReachTheTopLevel) {
  Dialog dialog(testing::productPpd(), "Queue1");
  // Placed directly at the top level, outside the model dictionary, to show later that the copy
  // merges into the settings and does not replace them.
  dialog.settings->setValue("copies", str("3"), false);
  const PanelTable security(
      {valueRow(kPanelKindPopUpButton, "WaitMode", "secure"),
       valueRow(kPanelKindEditText, "local.orvane.printers.vezel4.secureName", "3132")});
  const PanelTable imageQuality({valueRow(kPanelKindPopUpButton, "Resolution", "1200dpi")});

  ticketWritePrintSettings(&security, dialog.settings.get(), dialog.session.get());
  // The second write has to add to the dictionary that the first one filled. Replacing it would
  // lose "WaitMode" when another panel saves.
  ticketWritePrintSettings(&imageQuality, dialog.settings.get(), dialog.session.get());
  const cf::Dictionary* model = storedModel(*dialog.settings, "Queue1");
  EXPECT_EQ(storedText(model, "WaitMode"), "secure");
  EXPECT_EQ(storedText(model, "Resolution"), "1200dpi");

  // No table is passed, so the copy works from the stored model dictionary and brings over the
  // keys of both panels in one call.
  ticketCopyToRoot(dialog.settings.get(), dialog.session.get());
  EXPECT_EQ(text(cf::as<cf::String>(dialog.settings->value("WaitMode"))), "secure");
  EXPECT_EQ(text(cf::as<cf::String>(dialog.settings->value("Resolution"))), "1200dpi");
  EXPECT_EQ(
      text(cf::as<cf::String>(dialog.settings->value("local.orvane.printers.vezel4.secureName"))),
      "3132");
  // Entries that are not in the model dictionary are left alone.
  EXPECT_EQ(text(cf::as<cf::String>(dialog.settings->value("copies"))), "3");
  // The copy leaves the nested dictionary in place as the same object, so panels can go on loading
  // from it afterwards.
  EXPECT_EQ(storedModel(*dialog.settings, "Queue1"), model);
}

TEST(PanelTableStorage, AValueStoredForOneQueueIsNotFoundUnderAnother) {
  Dialog first(testing::productPpd(), "Queue1");
  // Shares the settings of `first` but has its own session and printer, so the queue name is the
  // one thing that separates the two lookups. Declared second, it is destroyed first, which
  // unwinds the nested system version scopes in order.
  Dialog second(testing::productPpd(), "Queue2", first.settings);
  const PanelTable written({valueRow(kPanelKindPopUpButton, "WaitMode", "secure")});
  ticketWritePrintSettings(&written, first.settings.get(), first.session.get());

  // The default differs from the stored "secure", so the value shows whether a load changed the
  // row.
  PanelTable loaded({valueRow(kPanelKindPopUpButton, "WaitMode", "normal")});
  ticketGetPrintSettings(&loaded, second.settings.get(), second.session.get());
  EXPECT_EQ(text(loaded.rows()[0].value.get()), "normal");
  // Loading from Queue1 has to come second: the table is reused, and "secure" left in the row by
  // an earlier load would hide whether Queue2 had kept the default.
  ticketGetPrintSettings(&loaded, first.settings.get(), first.session.get());
  EXPECT_EQ(text(loaded.rows()[0].value.get()), "secure");
}

TEST(PanelTableStorage, WritesOnlyRowsWithAStorageKeyAndAValue) {
  Dialog dialog(testing::productPpd(), "Queue1");
  cf::MutableDictionary* model =
      ticketGetModelDictionary(dialog.settings.get(), dialog.session.get());
  // Stored beforehand so that the row with this key and a null value has something it could
  // wrongly erase.
  model->setValue("OVAuthentication", str("True"));
  // One reason per row for being skipped: a static text kind, no key, no value, and a key with
  // bytes outside ASCII. The last row has none of these and is the one that gets written.
  const PanelTable table(
      {valueRow(kPanelKindStaticText, "Label", "Output Mode:"),
       valueRow(kPanelKindCheckBox, nullptr, "True"),
       valueRow(kPanelKindCheckBox, "OVAuthentication", nullptr),
       valueRow(kPanelKindEditText, "caf\xc3\xa9", "x"),
       valueRow(kPanelKindRadioMatrix, "local.orvane.printers.vezel4.userType", "private")});
  ticketWritePrintSettings(&table, dialog.settings.get(), dialog.session.get());
  // One entry was there before and the last row adds one, which makes 2. A count of 3 or more
  // would mean that a skipped row got through.
  EXPECT_EQ(model->count(), 2);
  EXPECT_EQ(storedText(model, "OVAuthentication"), "True");  // a row without a value keeps it
  EXPECT_EQ(storedText(model, "local.orvane.printers.vezel4.userType"), "private");
}

TEST(PanelTableStorage, LoadsStoredStringsAndKeepsTheRest) {
  Dialog dialog(testing::productPpd(), "Queue1");
  cf::MutableDictionary* model =
      ticketGetModelDictionary(dialog.settings.get(), dialog.session.get());
  model->setValue("WaitMode", str("store"));
  model->setValue("OVAuthentication", cf::Number::create(1));  // not a row value
  model->setValue("Label", str("not for static text"));
  // The first row has a stored string, the second a stored number, the third nothing stored, and
  // the fourth a stored string but a kind that takes no value. Only the first may change.
  PanelTable table({valueRow(kPanelKindPopUpButton, "WaitMode", "normal"),
                    valueRow(kPanelKindCheckBox, "OVAuthentication", "False"),
                    valueRow(kPanelKindCheckBox, "OVSectionManagement", "False"),
                    valueRow(kPanelKindStaticText, "Label", nullptr)});
  ticketGetPrintSettings(&table, dialog.settings.get(), dialog.session.get());
  const auto rows = table.rows();
  EXPECT_EQ(text(rows[0].value.get()), "store");
  EXPECT_EQ(text(rows[1].value.get()), "False");
  EXPECT_EQ(text(rows[2].value.get()), "False");  // absent: the default stays
  // Static text is passed over when loading just as it is when writing, even though a string is
  // stored under its key.
  EXPECT_EQ(rows[3].value, nullptr);
}

TEST(PanelTableStorage, RowsAfterAnEndRowAreNotVisited) {
  Dialog dialog(testing::productPpd(), "Queue1");
  // The row behind the end row has a valid kind, key and value, so nothing but the end row can
  // keep it out of the dictionary.
  const PanelTable table({valueRow(kPanelKindPopUpButton, "WaitMode", "secure"),
                          valueRow(kPanelKindEnd, nullptr, nullptr),
                          valueRow(kPanelKindPopUpButton, "Resolution", "1200dpi")});
  ticketWritePrintSettings(&table, dialog.settings.get(), dialog.session.get());
  EXPECT_EQ(storedModel(*dialog.settings, "Queue1")->count(), 1);
}

TEST(CopyToRoot, SkipsKeysThatAreNoStrings) {
  host::PMPrintSettings settings;
  auto model = cf::MutableDictionary::create();
  model->setValue(str("WaitMode"), str("secure"));
  // The value is a proper string, so the number used as key is the sole reason for this entry to
  // be skipped.
  model->setValue(cf::Number::create(7), str("seven"));
  ticketCFDictionaryMapToTicket(&settings, model.get());
  EXPECT_EQ(settings.entries().size(), 1U);
  EXPECT_EQ(text(cf::as<cf::String>(settings.value("WaitMode"))), "secure");
  // Neither null argument has a result to check; the test passes by returning from both calls.
  ticketCFDictionaryMapToTicket(&settings, nullptr);
  ticketCFDictionaryMapToTicket(nullptr, model.get());
}

TEST(CopyToRoot, WithoutAModelDictionaryCopiesNothing) {
  Dialog dialog(testing::productPpd(), "");
  ticketCopyToRoot(dialog.settings.get(), dialog.session.get());
  EXPECT_EQ(dialog.settings->entries().size(), 1U);  // only the product level it made
}

// --- Recording control actions -------------------------------------------------------------------

struct CheckBoxCase {
  // Used for the name of the generated test. Googletest needs these names to be unique within the
  // suite and made of letters, digits and underscores.
  const char* name;
  const char* option;
  int state;
  // Expected both as the string in the model dictionary and as the marked choice in the PPD, since
  // one action must keep the two in step.
  const char* stored;
};

class CheckBoxAction : public ::testing::TestWithParam<CheckBoxCase> {};

// The position in the PPD decides, not the keyword. "TrueFirst" lists True before False, so a
// checked box takes the second choice and stores "False"; "Collate" has the usual order, so a
// checked box stores "True".
TEST_P(CheckBoxAction, StoresTheFirstChoiceWhenOffAndTheSecondWhenOn) {
  const auto& c = GetParam();
  Dialog dialog(fixture("check_boxes.ppd"), "Queue1");
  PanelRecords panel(dialog);
  auto box = std::make_shared<toolkit::NSButton>();
  box->setState(c.state);
  const std::array<PDEControlDataSource, 1> sources{
      {{401, box.get(), kControlKindCheckBox, c.option}}};
  CTblRef table;
  // Creating the table with the PPD gives the row its option record, from which the choices and
  // their order are known.
  CTblCreate(&table, sources, 1, dialog.ppdFile());

  UpdateTicketWithPDEControl(PDEControlDataGetByIndex(table.get(), 0), panel.mOVSession);
  EXPECT_EQ(storedText(storedModel(*dialog.settings, "Queue1"), c.option), c.stored);
  EXPECT_EQ(marked(dialog.ppdFile(), c.option), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    All, CheckBoxAction,
    ::testing::Values(CheckBoxCase{"trueFirstChecked", "TrueFirst", toolkit::NSOnState, "False"},
                      CheckBoxCase{"trueFirstUnchecked", "TrueFirst", toolkit::NSOffState, "True"},
                      CheckBoxCase{"usualOrderChecked", "Collate", toolkit::NSOnState, "True"},
                      CheckBoxCase{"usualOrderUnchecked", "Collate", toolkit::NSOffState, "False"}),
    CaseName{});

TEST(ControlAction, APopUpStoresAndMarksTheSelectedChoice) {
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  auto popUp = std::make_shared<toolkit::NSPopUpButton>();
  // Items are matched to choices by position, so the titles must follow the order of the WaitMode
  // choices: 0 is "normal", 1 is "secure", 2 is "store". The title text itself is not what gets
  // stored.
  for (const char* title : {"Normal Print", "Secure Print", "Store in Document Box"}) {
    popUp->addItemWithTitle(str(title));
  }
  popUp->selectItemAtIndex(2);
  const std::array<PDEControlDataSource, 1> sources{
      {{400, popUp.get(), kControlKindPopupButton, "WaitMode"}}};
  CTblRef table;
  CTblCreate(&table, sources, 1, dialog.ppdFile());
  // Confirms that the mark starts at the default; otherwise finding "store" later would not prove
  // that the action set it.
  ASSERT_EQ(marked(dialog.ppdFile(), "WaitMode"), "normal");

  UpdateTicketWithPDEControl(PDEControlDataGetByIndex(table.get(), 0), panel.mOVSession);
  EXPECT_EQ(storedText(storedModel(*dialog.settings, "Queue1"), "WaitMode"), "store");
  EXPECT_EQ(marked(dialog.ppdFile(), "WaitMode"), "store");
  // The row's record is not refreshed by a user action.
  EXPECT_EQ(PDEControlDataGetByIndex(table.get(), 0)->ppdInfo->curIndex, 0);
}

TEST(ControlAction, EditTextRowsAreIgnored) {
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  auto field = std::make_shared<toolkit::NSTextField>();
  field->setStringValue(str("1"));
  const std::array<PDEControlDataSource, 2> sources{
      {{500, field.get(), kControlKindEditText, "OVAuthentication"},
       {501, field.get(), kControlKindEditUnicodeText, "OVSectionManagement"}}};
  CTblRef table;
  CTblCreate(&table, sources, 2, dialog.ppdFile());
  // Makes sure the row has an option record, so that it is ignored for its kind and not for lack
  // of PPD data.
  ASSERT_NE(PDEControlDataGetByIndex(table.get(), 0)->ppdInfo, nullptr);
  UpdateTicketWithPDEControl(PDEControlDataGetByIndex(table.get(), 0), panel.mOVSession);
  UpdateTicketWithPDEControl(PDEControlDataGetByIndex(table.get(), 1), panel.mOVSession);
  UpdateTicketWithPDEControl(nullptr, panel.mOVSession);
  // Null and not merely empty: the calls return before they ask for the model dictionary, as
  // asking would have created it.
  EXPECT_EQ(storedModel(*dialog.settings, "Queue1"), nullptr);
  EXPECT_EQ(marked(dialog.ppdFile(), "OVAuthentication"), "False");
}

// --- Storing option choices ----------------------------------------------------------------------

struct IndexCase {
  const char* name;
  // Position among the choices of "Resolution", which has two: 0 is "600dpi" and 1 is "1200dpi".
  // So -1 and 2 are the nearest values outside the range.
  int index;
  const char* stored;
};

class OptionChoice : public ::testing::TestWithParam<IndexCase> {};

TEST_P(OptionChoice, StoresAndMarksOnlyAChoiceThatExists) {
  const auto& c = GetParam();
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  const auto option = CreatePPDUIOption(dialog.ppdFile(), "Resolution");
  ASSERT_NE(option, nullptr);
  UpdateTicketWithPPDOption(panel.mOVSession, option.get(), c.index);
  EXPECT_EQ(storedText(storedModel(*dialog.settings, "Queue1"), "Resolution"), c.stored);
  // A rejected index must leave the default mark "600dpi" in place. For index 0 the mark has that
  // value from the start, so in that case it is the stored string that proves the call worked.
  EXPECT_EQ(marked(dialog.ppdFile(), "Resolution"),
            std::string{c.stored} == "(none)" ? "600dpi" : c.stored);
}

INSTANTIATE_TEST_SUITE_P(All, OptionChoice,
                         ::testing::Values(IndexCase{"first", 0, "600dpi"},
                                           IndexCase{"last", 1, "1200dpi"},
                                           IndexCase{"negative", -1, "(none)"},
                                           IndexCase{"pastTheEnd", 2, "(none)"}),
                         CaseName{});

TEST(OptionChoiceStorage, NeedsTheDialogsPPD) {
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  const auto option = CreatePPDUIOption(dialog.ppdFile(), "Resolution");
  // Takes the PPD away from the session only. The dialog still owns the open file, so the option
  // stays usable and the marks can be read below.
  dialog.session->setPPD(nullptr);
  UpdateTicketWithPPDOption(panel.mOVSession, option.get(), 1);
  UpdateTicketWithPPDOption(nullptr, option.get(), 1);
  UpdateTicketWithPPDOption(panel.mOVSession, nullptr, 1);
  // Without the PPD nothing is stored either, not even an empty dictionary.
  // PDECustomSetJobTicketWithArgument differs here: it stores without a PPD in the session.
  EXPECT_EQ(storedModel(*dialog.settings, "Queue1"), nullptr);
  EXPECT_EQ(marked(dialog.ppdFile(), "Resolution"), "600dpi");
}

TEST(OptionChoiceStorage, WithoutAPrinterStillMarksThePPD) {
  Dialog dialog(testing::productPpd(), "");
  PanelRecords panel(dialog);
  const auto option = CreatePPDUIOption(dialog.ppdFile(), "Resolution");
  // Capture starts after the setup, so the comparison below covers the lines logged by the one
  // call under test.
  toolkit::ScopedLogCapture log;
  UpdateTicketWithPPDOption(panel.mOVSession, option.get(), 1);
  // Storing and marking are separate steps: the missing model dictionary is logged, but it does
  // not stop the choice from being marked.
  EXPECT_EQ(marked(dialog.ppdFile(), "Resolution"), "1200dpi");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"PDECoreGetModelDictionary error3"});
}

// --- Constraint-engine changes
// ---------------------------------------------------------------------

struct EngineChangeRow {
  // The table is given a plain pointer to this control. Members are destroyed in reverse order, so
  // declaring the control first keeps it alive until the table is gone.
  std::shared_ptr<toolkit::NSPopUpButton> popUp = std::make_shared<toolkit::NSPopUpButton>();
  CTblRef table;

  // A null `ppd` gives a row without an option record, and a `selected` of -1 leaves the pop-up
  // with no selection.
  EngineChangeRow(ppd_file_t* ppd, long selected) {
    for (const char* title : {"Normal Print", "Secure Print", "Store in Document Box"}) {
      popUp->addItemWithTitle(str(title));
    }
    const std::array<PDEControlDataSource, 1> sources{
        {{400, popUp.get(), kControlKindPopupButton, "WaitMode"}}};
    CTblCreate(&table, sources, 1, ppd);
    // Selecting after the table is made leaves the row's record at the PPD's default, so a test
    // can tell whether the call under test updated it.
    popUp->selectItemAtIndex(selected);
  }
  // The row belongs to the table, so the pointer is good only while this object lives.
  PDEControlData* row() { return PDEControlDataGetByIndex(table.get(), 0); }
};

TEST(EngineChange, UpdatesTheRowsRecordTheTicketAndTheMark) {
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  EngineChangeRow change(dialog.ppdFile(), 1);
  PDECustomSetJobTicketWithArgument(change.row(), panel.mOVSession);
  // The record follows the control here, from 0 to 1. This is the difference from
  // UpdateTicketWithPDEControl, which stores and marks but leaves curIndex as it was.
  EXPECT_EQ(change.row()->ppdInfo->curIndex, 1);
  EXPECT_EQ(storedText(storedModel(*dialog.settings, "Queue1"), "WaitMode"), "secure");
  EXPECT_EQ(marked(dialog.ppdFile(), "WaitMode"), "secure");
}

TEST(EngineChange, ARowWithoutARecordUsesATemporaryOne) {
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  EngineChangeRow change(nullptr, 2);  // made without a PPD: no record
  ASSERT_EQ(change.row()->ppdInfo, nullptr);
  // Without a record the pop-up has no value; a check box row reads its state.
  auto box = std::make_shared<toolkit::NSButton>();
  box->setState(toolkit::NSOnState);
  const std::array<PDEControlDataSource, 1> sources{
      {{401, box.get(), kControlKindCheckBox, "OVAuthentication"}}};
  CTblRef boxes;
  // This table is also made without a PPD, while the session keeps its own. That is why the choice
  // can still be marked although the row has no record.
  CTblCreate(&boxes, sources, 1, nullptr);

  PDECustomSetJobTicketWithArgument(change.row(), panel.mOVSession);
  PDECustomSetJobTicketWithArgument(PDEControlDataGetByIndex(boxes.get(), 0), panel.mOVSession);
  const cf::Dictionary* model = storedModel(*dialog.settings, "Queue1");
  // Item 2 is selected, but without a record there is no list of choices to turn that position
  // into a keyword, so nothing is stored.
  EXPECT_EQ(storedText(model, "WaitMode"), "(none)");
  EXPECT_EQ(storedText(model, "OVAuthentication"), "True");
  EXPECT_EQ(marked(dialog.ppdFile(), "OVAuthentication"), "True");
  // The temporary record must not stay attached to the row after the call.
  EXPECT_EQ(PDEControlDataGetByIndex(boxes.get(), 0)->ppdInfo, nullptr);
}

TEST(EngineChange, WithoutThePPDStoresButDoesNotMark) {
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  // The row is made while the PPD is at hand, so its record can still turn position 2 into "store"
  // once the session has lost the PPD.
  EngineChangeRow change(dialog.ppdFile(), 2);
  dialog.session->setPPD(nullptr);
  PDECustomSetJobTicketWithArgument(change.row(), panel.mOVSession);
  EXPECT_EQ(storedText(storedModel(*dialog.settings, "Queue1"), "WaitMode"), "store");
  EXPECT_EQ(marked(dialog.ppdFile(), "WaitMode"), "normal");
}

TEST(EngineChange, NeedsARowWithAKeyAndAChoice) {
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  auto popUp = std::make_shared<toolkit::NSPopUpButton>();
  popUp->addItemWithTitle(str("Normal Print"));
  // The null key leaves the row with nowhere to store a value, even though its pop-up has an item.
  const std::array<PDEControlDataSource, 1> sources{
      {{400, popUp.get(), kControlKindPopupButton, nullptr}}};
  CTblRef table;
  CTblCreate(&table, sources, 1, dialog.ppdFile());
  PDECustomSetJobTicketWithArgument(PDEControlDataGetByIndex(table.get(), 0), panel.mOVSession);
  PDECustomSetJobTicketWithArgument(nullptr, panel.mOVSession);
  EngineChangeRow nothingSelected(dialog.ppdFile(), -1);
  PDECustomSetJobTicketWithArgument(nothingSelected.row(), panel.mOVSession);
  // The missing selection must not reach the record: curIndex stays at 0 and does not become -1.
  EXPECT_EQ(nothingSelected.row()->ppdInfo->curIndex, 0);
  // Checked after all three calls, the row without a key, the null row and the row without a
  // selection; none of them may create the model dictionary.
  EXPECT_EQ(storedModel(*dialog.settings, "Queue1"), nullptr);
}

// --- Reading the job ticket
// --------------------------------------------------------------------------

TEST(JobTicketRead, GivesOnlyStoredStrings) {
  Dialog dialog(testing::productPpd(), "Queue1");
  PanelRecords panel(dialog);
  cf::MutableDictionary* model = PDECoreGetModelDictionary(panel.mOVSession);
  model->setValue("WaitMode", str("secure"));
  // A number under an existing key, to tell an entry of the wrong type from an absent one. Both
  // give -1.
  model->setValue("Copies", cf::Number::create(2));

  cf::String* value = nullptr;
  // Returns 0 when a string was found and -1 otherwise. The result is a plain pointer, read here
  // while the model dictionary still holds the string.
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(panel.mOVSession, str("WaitMode").get(), &value), 0);
  EXPECT_EQ(text(value), "secure");
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(panel.mOVSession, str("Copies").get(), &value), -1);
  EXPECT_EQ(text(value), "secure");  // left unchanged
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(panel.mOVSession, str("Absent").get(), &value), -1);
  // A null key and a null place for the result are both refused with -1, the second even though
  // "WaitMode" is stored.
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(panel.mOVSession, nullptr, &value), -1);
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(panel.mOVSession, str("WaitMode").get(), nullptr), -1);
}

TEST(JobTicketRead, WithoutAModelDictionaryLogs) {
  Dialog dialog(testing::productPpd(), "");
  PanelRecords panel(dialog);
  toolkit::ScopedLogCapture log;
  cf::String* value = nullptr;
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(panel.mOVSession, str("WaitMode").get(), &value), -1);
  EXPECT_EQ(value, nullptr);
  // Two lines in this order: the failed lookup logs "error3", as it does for
  // UpdateTicketWithPPDOption, and reading the ticket then adds the "ERR" line.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"PDECoreGetModelDictionary error3",
                                                   "PDECoreGetModelDictionary ERR"}));
}

}  // namespace
}  // namespace vezel4::panelkit
