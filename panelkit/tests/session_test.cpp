// The session record, its accessors over the dialog, and the core functions: initialisation,
// the PageSize record and the model dictionary inside the print settings.
#include "panelkit/session.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "host/host.h"
#include "panelkit/foundation.h"
#include "panelkit/paper.h"
#include "test_dialog.h"
#include "toolkit/log.h"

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

// A host callback that counts how often the panel asks it for the printing session.
class CountingCallback final : public host::PDEPluginCallback {
 public:
  // Wraps the dialog's own callback and shares its ownership. Requests are passed on unchanged, so
  // a panel behaves as it would without the counter.
  explicit CountingCallback(std::shared_ptr<host::PDEPluginCallback> inner)
      : inner_(std::move(inner)) {}
  ppd_file_t* ppdFile() const override { return inner_->ppdFile(); }
  host::PMPrintSession* printSession() const override {
    ++sessionRequests;
    return inner_->printSession();
  }
  host::PMPrintSettings* printSettings() const override { return inner_->printSettings(); }
  host::PMPageFormat* pageFormat() const override { return inner_->pageFormat(); }
  // Mutable because the interface declares printSession() const, yet the request has to be counted
  // there.
  mutable int sessionRequests = 0;

 private:
  std::shared_ptr<host::PDEPluginCallback> inner_;
};

// --- The test dialog ---------------------------------------------------------------------------

// The dialog sets the system version as the hosts do at start-up, for its lifetime; a case may
// run on an older system. The paper queries branch on it at 0x1040.
TEST(TestDialog, RunsOnTheHostsSystemVersionUnlessACaseAsksForAnOlderOne) {
  {
    Dialog dialog(fixture("options.ppd"));
    EXPECT_EQ(GetSystemVersion(), 0x1049U);
    // 0x1049 lies above the 0x1040 limit and 0x1039 just below it, so the two versions used here
    // fall on either side of the branch.
    EXPECT_GE(GetSystemVersion(), kPaperQueriesModernSystem);
    {
      const host::ScopedSystemVersion older{0x1039};
      EXPECT_EQ(GetSystemVersion(), 0x1039U);
      EXPECT_LT(GetSystemVersion(), kPaperQueriesModernSystem);
    }
    // The inner scope puts back the version it found, not the platform's default, so overrides can
    // be nested inside a dialog's lifetime.
    EXPECT_EQ(GetSystemVersion(), 0x1049U);
  }
  EXPECT_EQ(GetSystemVersion(), 0U);  // the platform's default is back: the query is unavailable
}

// --- Core initialisation
// ---------------------------------------------------------------------------

TEST(CoreInitialisation, RecordsTheProductThePrinterAndThePageSizes) {
  Dialog dialog(fixture("paper_sizes.ppd"), "Office_T410");
  // False leaves the core initialisation out, so that the test can call it and check its result.
  // Without the argument the records come already initialised.
  PanelRecords panel(dialog, false);
  EXPECT_EQ(PDECoreOnInitialize(panel.mOVSession), 0);
  const PDECoreContext& context = panel.mCoreContext;
  // Core initialisation does not set the plug-in's name or title; both are still null afterwards.
  EXPECT_EQ(context.pluginName, nullptr);
  EXPECT_EQ(context.title, nullptr);
  EXPECT_EQ(text(context.ppdProductName.get()), "vezel4");
  EXPECT_EQ(text(context.printQueueName.get()), "Office_T410");
  // The accessor returns the address of the context's own record. No copy is made, so the result
  // is valid no longer than the panel's context.
  EXPECT_EQ(PDECoreGetPPDPapers(panel.mOVSession), &context.ppdPapers);
  EXPECT_EQ(text(context.ppdPapers.keyword.get()), "PageSize");
  ASSERT_EQ(context.ppdPapers.numChoices, 3);
  EXPECT_TRUE(context.ppdPapers.choices[0].paper.has_value());
}

TEST(CoreInitialisation, WithoutPrinterOrPPDLeavesThoseFieldsAsTheyWere) {
  Dialog dialog(fixture("paper_sizes.ppd"), "");
  dialog.session->setPPD(nullptr);
  PanelRecords panel(dialog, false);
  // The status is 0 even though neither a printer nor a PPD could be had. Success therefore does
  // not mean that the queue name and page sizes are filled, and users of the context have to check
  // them.
  EXPECT_EQ(PDECoreOnInitialize(panel.mOVSession), 0);
  EXPECT_EQ(text(panel.mCoreContext.ppdProductName.get()), "vezel4");
  EXPECT_EQ(panel.mCoreContext.printQueueName, nullptr);
  EXPECT_EQ(panel.mCoreContext.ppdPapers.keyword, nullptr);
  EXPECT_EQ(panel.mCoreContext.ppdPapers.numChoices, 0);

  // Fields already filled stay when the printer or the PPD cannot be had again.
  Dialog first(fixture("paper_sizes.ppd"), "Queue1");
  // Initialised by its constructor while the printer and PPD were still there. Both are then
  // removed to see what a second initialisation does to the filled fields.
  PanelRecords again(first);
  first.session->setCurrentPrinter(nullptr);
  first.session->setPPD(nullptr);
  EXPECT_EQ(PDECoreOnInitialize(again.mOVSession), 0);
  // A source that has gone away must not wipe what was recorded from it: the queue name and the
  // three page sizes are still there.
  EXPECT_EQ(text(again.mCoreContext.printQueueName.get()), "Queue1");
  EXPECT_EQ(again.mCoreContext.ppdPapers.numChoices, 3);
}

TEST(CoreInitialisation, NeedsARecordWithAContext) {
  EXPECT_EQ(PDECoreOnInitialize(nullptr), -1);
  // A record without a context is refused with -1, like a null record, because initialisation
  // would have nowhere to write.
  OVSession contextless;
  EXPECT_EQ(PDECoreOnInitialize(&contextless), -1);
  EXPECT_EQ(PDECoreGetPPDPapers(nullptr), nullptr);
}

// --- Accessors ---------------------------------------------------------------------------------

TEST(SessionAccessors, AskTheCallbackForTheSessionOnlyOnce) {
  Dialog dialog(fixture("options.ppd"));
  // Declared before the panel, which receives its address, so that it outlives the records using
  // it.
  CountingCallback callback(dialog.callback);
  PanelRecords panel(&callback, false);
  EXPECT_EQ(OVGetPMPrintSession(panel.mOVSession), dialog.session.get());
  EXPECT_EQ(OVGetPMPrintSession(panel.mOVSession), dialog.session.get());
  PDECoreOnInitialize(panel.mOVSession);
  ppd_file_t* ppd = nullptr;
  GetPPDReference(panel.mOVSession, &ppd);
  // Four operations need the session here: two direct requests, the initialisation and the PPD
  // reference. The first request stores the pointer in mSession.session and the others reuse it,
  // so the count stays at 1.
  EXPECT_EQ(callback.sessionRequests, 1);
  EXPECT_EQ(panel.mSession.session, dialog.session.get());
}

TEST(SessionAccessors, NullRecordsGiveMinusOneOrNullAndLogNothing) {
  // Started before the calls below, because a null argument is answered by the return value alone
  // and must leave no line in the log.
  toolkit::ScopedLogCapture log;
  host::PMPrintSettings* settings = nullptr;
  host::PMPageFormat* format = nullptr;
  host::PMRect rect;
  EXPECT_EQ(OVGetPMPrintSession(nullptr), nullptr);
  EXPECT_EQ(OVPDECoreGetContextArgument(nullptr), nullptr);
  EXPECT_EQ(OVGetPrintSettings(nullptr, &settings), -1);
  EXPECT_EQ(OVGetPageFormat(nullptr, &format), -1);
  EXPECT_EQ(OVGetDocumentPaperRect(nullptr, &rect), -1);
  Dialog dialog(fixture("options.ppd"));
  PanelRecords panel(dialog, false);
  EXPECT_EQ(OVGetPrintSettings(panel.mOVSession, nullptr), -1);
  EXPECT_EQ(OVGetPageFormat(panel.mOVSession, nullptr), -1);
  EXPECT_TRUE(log.lines().empty());
}

TEST(SessionAccessors, GiveTheCallbacksObjects) {
  Dialog dialog(fixture("options.ppd"));
  dialog.pageFormat->setOrientation(host::kPMLandscape);
  PanelRecords panel(dialog, false);
  EXPECT_EQ(OVPDECoreGetContextArgument(panel.mOVSession), &panel.mCoreContext);

  host::PMPrintSettings* settings = nullptr;
  host::PMPageFormat* format = nullptr;
  EXPECT_EQ(OVGetPrintSettings(panel.mOVSession, &settings), 0);
  EXPECT_EQ(settings, dialog.settings.get());
  EXPECT_EQ(OVGetPageFormat(panel.mOVSession, &format), 0);
  EXPECT_EQ(format, dialog.pageFormat.get());

  host::PMRect rect;
  EXPECT_EQ(OVGetDocumentPaperRect(panel.mOVSession, &rect), 0);
  // The order is top, left, bottom, right, so this is 595 high and 842 wide: portrait A4 with its
  // sides swapped.
  EXPECT_EQ(rect, (host::PMRect{0, 0, 595, 842}));  // landscape A4 without margins
  host::PMOrientation orientation = 0;
  EXPECT_EQ(OVPageFormatGetOrientation(format, &orientation), 0);
  EXPECT_EQ(orientation, host::kPMLandscape);
}

TEST(SessionAccessors, PageFormatPaperName) {
  Dialog dialog(fixture("options.ppd"));
  cf::String* name = nullptr;
  EXPECT_EQ(OVPageFormatGetPaperName(dialog.pageFormat.get(), &name), 0);
  EXPECT_EQ(text(name), "A4");

  name = nullptr;
  // The two failures have different codes: a null page format is paramErr, a format without a
  // paper is kPMNoPaper. In both cases name stays null.
  EXPECT_EQ(OVPageFormatGetPaperName(nullptr, &name), host::paramErr);
  EXPECT_EQ(name, nullptr);
  const host::PMPageFormat paperless(nullptr);
  EXPECT_EQ(OVPageFormatGetPaperName(&paperless, &name), host::kPMNoPaper);
  EXPECT_EQ(name, nullptr);
}

TEST(SessionAccessors, PrintSettingsPaperNameIsTheDestinationPaper) {
  host::PMPrintSettings settings;
  // Starts with a value so that the call without a destination paper has something to clear.
  // Otherwise a stale name could pass for a real one, since the status there is 0.
  auto name = str("left over");
  EXPECT_EQ(OVPrintSettingsGetPaperName(nullptr, &name), -50);
  EXPECT_EQ(OVPrintSettingsGetPaperName(&settings, nullptr), -50);

  // No destination paper: status 0 and no name.
  EXPECT_EQ(OVPrintSettingsGetPaperName(&settings, &name), 0);
  EXPECT_EQ(name, nullptr);

  settings.setDestinationPaper(std::make_shared<host::PMPaper>(str("US Letter"), 612.0, 792.0));
  EXPECT_EQ(OVPrintSettingsGetPaperName(&settings, &name), 0);
  EXPECT_EQ(text(name.get()), "US Letter");
}

TEST(SessionAccessors, PrintSettingsItems) {
  host::PMPrintSettings settings;
  EXPECT_EQ(OVPrintSettingsSetItem(&settings, "com.apple.print.PageToPaperMappingType",
                                   cf::Number::create(2), false),
            0);
  EXPECT_TRUE(OVIsPrintSettingsItem(&settings, "com.apple.print.PageToPaperMappingType"));
  EXPECT_FALSE(OVIsPrintSettingsItem(&settings, "absent"));
  EXPECT_FALSE(OVIsPrintSettingsItem(nullptr, "absent"));

  cf::Object* value = nullptr;
  EXPECT_EQ(OVPrintSettingsGetCFNumber(&settings, "com.apple.print.PageToPaperMappingType", &value),
            0);
  // The value comes back as a general object, so its type is checked before it is read as a
  // number.
  ASSERT_NE(cf::as<cf::Number>(value), nullptr);
  EXPECT_EQ(cf::as<cf::Number>(value)->int32Value(), 2);
  EXPECT_EQ(OVPrintSettingsGetCFDictionary(&settings, "absent", &value), host::kPMKeyNotFound);

  // The last argument locks the item. The second call asks for an unlocked change to the same key
  // and is refused with kPMKeyLocked.
  EXPECT_EQ(OVPrintSettingsSetItem(&settings, "fixed", str("a"), true), 0);
  EXPECT_EQ(OVPrintSettingsSetItem(&settings, "fixed", str("b"), false), host::kPMKeyLocked);
}

// --- Model dictionary through the core context
// ------------------------------------------------------

TEST(CoreModelDictionary, FirstUseMakesTheProductAndQueueLevels) {
  Dialog dialog(fixture("options.ppd"), "Queue1");
  PanelRecords panel(dialog);
  // Creating the panel has not touched the print settings. The product entry appears with the
  // first request for the model dictionary.
  ASSERT_EQ(dialog.settings->value("vezel4"), nullptr);

  cf::MutableDictionary* model = PDECoreGetModelDictionary(panel.mOVSession);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->count(), 0);
  // Comparing pointers matters here: the caller gets the dictionary that sits in the settings, so
  // what a panel writes is stored at once and needs no step to save it.
  EXPECT_EQ(storedModel(*dialog.settings, "Queue1"), model);  // the stored object itself
  EXPECT_EQ(PDECoreGetModelDictionary(panel.mOVSession), model);
}

TEST(CoreModelDictionary, IsSharedByThePanelsOfOneQueue) {
  Dialog dialog(fixture("options.ppd"), "Queue1");
  PanelRecords security(dialog);
  PanelRecords finishing(dialog);
  PDECoreGetModelDictionary(security.mOVSession)->setValue("WaitMode", str("secure"));
  // Both panels recorded the queue name "Queue1" and so reach one dictionary. A value set through
  // the first can be read through the second.
  EXPECT_EQ(storedText(PDECoreGetModelDictionary(finishing.mOVSession), "WaitMode"), "secure");
}

TEST(CoreModelDictionary, KeepsTheQueueOfTheMomentThePanelWasMade) {
  Dialog dialog(fixture("options.ppd"), "Queue1");
  PanelRecords panel(dialog);
  // The queue name was recorded in the context when the panel was made. Changing the printer
  // afterwards does not redirect the panel: its values still go to "Queue1", and no entry for
  // "Queue2" is created.
  dialog.session->setCurrentPrinter(std::make_shared<host::PMPrinter>(str("Queue2"), nullptr));
  PDECoreGetModelDictionary(panel.mOVSession)->setValue("WaitMode", str("store"));
  EXPECT_EQ(storedText(storedModel(*dialog.settings, "Queue1"), "WaitMode"), "store");
  EXPECT_EQ(storedModel(*dialog.settings, "Queue2"), nullptr);
}

TEST(CoreModelDictionary, ImmutableLevelsAreReplacedByMutableCopies) {
  Dialog dialog(fixture("options.ppd"), "Queue1");
  PanelRecords panel(dialog);
  // As a host that restores saved settings might store them.
  dialog.settings->setValue(
      "vezel4",
      cf::Dictionary::create(
          {{str("Queue1"), cf::Dictionary::create({{str("Resolution"), str("1200dpi")}})}}),
      false);
  // Both levels are immutable at this point, the product's and the queue's inside it. The copies
  // have to keep the saved values, so "Resolution" must still read "1200dpi".
  cf::MutableDictionary* model = PDECoreGetModelDictionary(panel.mOVSession);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(storedText(model, "Resolution"), "1200dpi");
  // Writing through the result and reading back from the settings proves that the mutable copy was
  // stored. A copy that was merely returned would take the value, but the settings would not show
  // it.
  model->setValue("WaitMode", str("secure"));
  EXPECT_EQ(storedText(storedModel(*dialog.settings, "Queue1"), "WaitMode"), "secure");
  EXPECT_NE(cf::as<cf::MutableDictionary>(dialog.settings->value("vezel4")), nullptr);
}

struct ModelFailureCase {
  const char* name;
  std::function<void(Dialog&, PanelRecords&)> arrange;
  bool useRecord;
  std::vector<std::string> log;
};

class CoreModelDictionaryFailure : public ::testing::TestWithParam<ModelFailureCase> {};

TEST_P(CoreModelDictionaryFailure, GivesNullWithItsLogLines) {
  const auto& c = GetParam();
  Dialog dialog(fixture("options.ppd"), "Queue1");
  PanelRecords panel(dialog);
  // Runs after the panel is initialised, so a case can remove or replace something that was in
  // place. The capture starts afterwards and holds the lines of the lookup alone.
  c.arrange(dialog, panel);
  toolkit::ScopedLogCapture log;
  EXPECT_EQ(PDECoreGetModelDictionary(c.useRecord ? panel.mOVSession : nullptr), nullptr);
  EXPECT_EQ(log.lines(), c.log);
}

// error1 appears when the settings or the product word cannot be had. Its number is 0 when just
// the word is missing and -1 when the callback or the record is. error3 follows in those cases and
// stands alone when the queue name is missing or the product entry is no dictionary. Without the
// callback there is no way to reach the settings, although the context itself is still filled.
INSTANTIATE_TEST_SUITE_P(
    All, CoreModelDictionaryFailure,
    ::testing::Values(
        ModelFailureCase{"noPrinter",
                         [](Dialog&, PanelRecords& p) { p.mCoreContext.printQueueName.reset(); },
                         true,
                         {"PDECoreGetModelDictionary error3"}},
        ModelFailureCase{
            "noProductWord",
            [](Dialog&, PanelRecords& p) { p.mCoreContext.ppdProductName.reset(); },
            true,
            {"PDECoreGetModelDictionary error1:0", "PDECoreGetModelDictionary error3"}},
        ModelFailureCase{
            "noCallback",
            [](Dialog&, PanelRecords& p) { p.mSession.object = nullptr; },
            true,
            {"PDECoreGetModelDictionary error1:-1", "PDECoreGetModelDictionary error3"}},
        ModelFailureCase{
            "nullRecord",
            [](Dialog&, PanelRecords&) {},
            false,
            {"PDECoreGetModelDictionary error1:-1", "PDECoreGetModelDictionary error3"}},
        ModelFailureCase{
            "productIsNoDictionary",
            [](Dialog& d, PanelRecords&) { d.settings->setValue("vezel4", str("x"), false); },
            true,
            {"PDECoreGetModelDictionary error3"}},
        // A queue entry of another type: null without a line.
        ModelFailureCase{"queueEntryIsNoDictionary",
                         [](Dialog& d, PanelRecords& p) {
                           // The product level is a proper dictionary here, so the lookup gets as
                           // far as the queue entry, finds a string and gives null. An existing
                           // entry of the wrong type is not replaced by a new dictionary.
                           auto product = cf::MutableDictionary::create();
                           product->setValue("Queue1", str("not a dictionary"));
                           d.settings->setValue("vezel4", product, false);
                           (void)p;
                         },
                         true,
                         {}}),
    CaseName{});

TEST(CoreModelDictionary, WithoutAPrinterStillMakesTheProductLevel) {
  Dialog dialog(fixture("options.ppd"), "");
  PanelRecords panel(dialog);
  ASSERT_EQ(panel.mCoreContext.printQueueName, nullptr);
  toolkit::ScopedLogCapture log;
  // The result is null, but the call still has an effect: the product level is made before the
  // queue name is needed, so an empty "vezel4" dictionary stays in the settings.
  EXPECT_EQ(PDECoreGetModelDictionary(panel.mOVSession), nullptr);
  const auto* product = cf::as<cf::MutableDictionary>(dialog.settings->value("vezel4"));
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->count(), 0);
}

}  // namespace
}  // namespace vezel4::panelkit
