// What the three feature panels have in common, one case per bundle: each bundle is opened as
// the print dialog opens it and its panel driven through the panel protocol and its real
// controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cupsapi/ppd.h"
#include "finishing/finishing_tables.h"
#include "imagelayout/imagelayout_tables.h"
#include "panel_host.h"
#include "setup/setup_tables.h"
#include "toolkit/log.h"

namespace vezel4::panels::testing {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// A pop-up of the page and one of its choices.
struct Choice {
  // The members are plain C strings, so a test compares them with a std::string on the other side;
  // == between two of these pointers would compare addresses, not text.
  const char* popUp;   // outlet
  const char* key;     // PPD option keyword
  const char* choice;  // choice keyword
  // Used for the summary only. Storage, PPD marks and stateOf().selected are compared with the
  // choice keyword instead: Finishing's Fold is stored as "Half" but summarised as "Half Fold".
  const char* title;   // what the pop-up shows for it
};

// An option whose pop-up and label a case looks at.
struct OptionOutlets {
  const char* popUp;
  const char* label;
  const char* key;
};

// The expected results for one bundle. The lists keys, productDefaults, productSummary and
// constrainedDefaults share one index, so an option must be added, removed or moved at the same
// position in all four. In Setup, index 1 is FrontCoverPage in keys, "None" in both default lists
// and {"Front cover", "Off"} in the summary. The list ids is longer, because it also holds the
// labels.
struct FeaturePanelCase {
  std::string name;
  BundleInfo bundle;
  std::string bundleName;
  std::string panelKind;
  std::string principalClass;
  std::string title;   // "PDETitle"
  std::string action;  // every control's action

  // A view of the panel's static table, not a copy. The tests therefore check the rows the panel
  // is built from, and a copied case still refers to the same table.
  std::span<const panelkit::ControlSourceSpec> controlSources;  // the bundle's own table
  // supportedPPDOptionKeys, in panel-table order.
  std::vector<std::string> keys;
  // panelControls(): the control-table IDs in panel-table order (labels have no settings key).
  std::vector<std::int32_t> ids;
  std::vector<std::string> logLines;  // updateUI, restore, summary
  // The product PPD: the model after creation (one value per key), and the summary.
  std::vector<std::string> productDefaults;
  // Pairs of localised title and value. For the option that partial.ppd lacks, the title must also
  // be the label's text without its colon, because the test looks for title + ":" on that label.
  Lines productSummary;
  // The first label need not belong to the first option: Finishing has ten keys but sixteen IDs,
  // and its first label goes with OutputBin, the fourth key.
  std::pair<std::string, std::string> firstLabel;  // outlet, text
  // Must differ from the option's default in the product PPD, since the tests first check that it
  // is not marked or not shown. Choosing it must also leave the other options alone, because their
  // expected values stay the defaults. Setup takes "Blank" for BackCoverPage, whose default is
  // "None".
  Choice userChoice;
  // partial.ppd: a pop-up whose option the PPD lacks, one with a single choice.
  OptionOutlets missing;
  OptionOutlets singleChoice;
  // constraints.ppd: the model after creation.
  std::vector<std::string> constrainedDefaults;
};

// GoogleTest finds this operator through the argument's namespace and prints the case's name when
// a test fails; without it, the parameter would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const FeaturePanelCase& c) { return out << c.name; }

// Built on the first call and shared afterwards. One more element here gives one more run of each
// TEST_P below: twelve tests and three cases make 36 runs. The IDs follow the panel table, not
// numerical order: ImageLayout has SelectColor as 212 between 200 and 202, and its label as 262
// between 250 and 252.
const std::vector<FeaturePanelCase>& cases() {
  static const std::vector<FeaturePanelCase> all = {
      {
          .name = "ImageLayout",
          .bundle = kImageLayoutBundle,
          .bundleName = "ImageLayoutPanel",
          .panelKind = "local.orvane.print.pde.vezel4.ImageLayout",
          .principalClass = "ImageLayoutPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650",
          .title = "Image Quality",
          .action = "ImageLayoutAction:",
          .controlSources = imagelayout::ImageLayoutControlSources,
          .keys = {"Resolution", "SelectColor", "OriginalImageType", "TextColorMatching",
                   "TextPureBlack", "TextScreen", "PhotoColorMatching", "PhotoPureBlack",
                   "PhotoScreen", "PhotoSmoothing", "GraphicColorSetting", "GraphicSmoothing"},
          .ids = {200, 212, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211,
                  250, 262, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261},
          .logLines = {"[ImageLayout]updateUI", "[ImageLayoutTable]restoreValuesAndReturnError",
                       "[ImageLayoutTable]summaryInfo"},
          .productDefaults = {"600dpi", "Auto", "Standard", "Vivid", "On", "Resolution",
                              "Photographic", "Off", "Gradation", "Off", "Vivid", "Off"},
          .productSummary = {{"Resolution", "600 dpi"},
                             {"Color mode", "Auto Color"},
                             {"Document type", "Standard"},
                             {"Text color matching", "Vivid"},
                             {"Black text", "On"},
                             {"Text halftone", "High Resolution"},
                             {"Photo color matching", "Photographic"},
                             {"Black in photos", "Off"},
                             {"Photo halftone", "Gradation"},
                             {"Photo smoothing", "Off"},
                             {"Graphics color matching", "Vivid"},
                             {"Graphics smoothing", "Off"}},
          .firstLabel = {"resolutionStaticText", "Resolution:"},
          .userChoice = {"selectColorPopUp", "SelectColor", "Grayscale", "Black and White"},
          .missing = {"photoScreenPopUp", "photoScreenStaticText", "PhotoScreen"},
          .singleChoice = {"textPureBlackPopUp", "textPureBlackStaticText", "TextPureBlack"},
          .constrainedDefaults = {"600dpi", "Auto", "Standard", "Vivid", "On", "Standard",
                                  "Photographic", "Off", "Gradation", "Off", "Vivid", "Off"},
      },
      {
          .name = "Finishing",
          .bundle = kFinishingBundle,
          .bundleName = "FinishingPanel",
          .panelKind = "local.orvane.print.pde.vezel4.Finishing",
          .principalClass = "FinishingPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650",
          .title = "Finishing",
          .action = "FinishingAction:",
          .controlSources = finishing::FinishingControlSources,
          .keys = {"OVCollate", "Offset", "OVDuplex", "OutputBin", "Binding", "Combination",
                   "Staple", "Punch", "Fold", "CenterErase"},
          .ids = {300, 301, 302, 304, 305, 306, 307, 308, 309, 310, 354, 355, 356, 357, 358, 359},
          .logLines = {"[Finishing]updateUI", "[Finishing]restoreValuesAndReturnError",
                       "[Finishing]summaryInfo"},
          .productDefaults = {"True", "False", "False", "FinisherUpper", "LeftEdge", "None", "None",
                              "None", "None", "False"},
          .productSummary = {{"Collate copies", "On"},
                             {"Offset each copy", "Off"},
                             {"Print on both sides", "Off"},
                             {"Output tray", "Finisher Upper Tray"},
                             {"Binding edge", "Left Edge"},
                             {"Combine pages", "Off"},
                             {"Staple", "Off"},
                             {"Hole punch", "Off"},
                             {"Fold", "Off"},
                             {"Erase the binding shadow", "Off"}},
          .firstLabel = {"outputBinStaticText", "Output tray:"},
          .userChoice = {"foldPopUp", "Fold", "Half", "Half Fold"},
          .missing = {"punchPopUp", "punchStaticText", "Punch"},
          .singleChoice = {"outputBinPopUp", "outputBinStaticText", "OutputBin"},
          // Offset's default "True" is turned off by the left binding edge.
          .constrainedDefaults = {"True", "False", "False", "FinisherUpper", "LeftEdge", "None",
                                  "None", "None", "None", "False"},
      },
      {
          .name = "Setup",
          .bundle = kSetupBundle,
          .bundleName = "SetupPanel",
          .panelKind = "local.orvane.print.pde.vezel4.Setup",
          .principalClass = "SetupPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650",
          .title = "Paper Setup",
          .action = "SetupAction:",
          .controlSources = setup::SetupControlSources,
          .keys = {"MediaType", "FrontCoverPage", "FrontCoverTray", "BackCoverPage",
                   "BackCoverTray", "TransparencyInterleave", "OHPOpTray"},
          .ids = {100, 101, 102, 103, 104, 105, 106, 150, 151, 152, 153, 154, 155, 156},
          .logLines = {"[Setup]updateUI", "[Setup]restoreValuesAndReturnError",
                       "[Setup]summaryInfo"},
          .productDefaults = {"Plain", "None", "Tray2", "None", "Tray2", "None", "Tray2"},
          .productSummary = {{"Paper type", "Plain Paper (64-105 gsm)"},
                             {"Front cover", "Off"},
                             {"Front cover tray", "Tray 2"},
                             {"Back cover", "Off"},
                             {"Back cover tray", "Tray 2"},
                             {"Transparency separators", "Off"},
                             {"Separator tray", "Tray 2"}},
          .firstLabel = {"mediaTypeStaticText", "Paper type:"},
          .userChoice = {"backCoverPagePopUp", "BackCoverPage", "Blank", "Blank Cover"},
          .missing = {"backCoverTrayPopUp", "backCoverTrayStaticText", "BackCoverTray"},
          .singleChoice = {"frontCoverTrayPopUp", "frontCoverTrayStaticText", "FrontCoverTray"},
          // The default "Printed" of BackCoverPage is moved to "None" (no front cover).
          .constrainedDefaults = {"Plain", "None", "Tray2", "None", "Tray2", "None", "Tray2"},
      },
  };
  return all;
}

// Joins keys and values by index, in the form that stored() and shownValues() are compared with.
// The shorter list sets the length, so an expected value left out shows up as a missing pair, not
// as a read past the end.
Lines keyedValues(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
  Lines lines;
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    lines.emplace_back(keys[i], values[i]);
  }
  return lines;
}

// What every control of the panel shows, as the value it would store: a pop-up's choice, a check
// box's "True" or "False".
Lines shownValues(host::PDEPanel& panel) {
  // Read from the controls themselves, not from the print settings, so a test that compares both
  // with the same list notices when the display and the stored model drift apart.
  Lines shown;
  for (const host::PDEPanelControl& control : panel.panelControls()) {
    // Labels have no settings key. Skipping them leaves one line per option: Setup's 14 controls
    // give seven lines.
    if (control.settingKey.empty()) continue;
    // The pop-up has to be tried before the button: where a pop-up is also a kind of button, as in
    // AppKit, the other order would read its choice as a check box state.
    if (const auto* popUp = dynamic_cast<const toolkit::NSPopUpButton*>(control.control)) {
      shown.emplace_back(control.settingKey, stateOf(*popUp).selected);
    } else if (const auto* box = dynamic_cast<const toolkit::NSButton*>(control.control)) {
      // Compared with the on state alone, so any other state counts as "False".
      shown.emplace_back(control.settingKey, box->state() == toolkit::NSOnState ? "True" : "False");
    }
  }
  return shown;
}

// Holds no state of its own; each test makes its own dialog and panel. Where a test uses both, the
// Dialog is declared before the OpenPanel, so that the panel is destroyed first, while the
// settings it was opened with still exist. Keep that order in new tests.
class FeaturePanel : public ::testing::TestWithParam<FeaturePanelCase> {
 protected:
  const FeaturePanelCase& param() const { return GetParam(); }
  // Asks for the values by the case's keys, so the result lines up with keyedValues() for the same
  // keys.
  Lines stored(const Dialog& dialog) const { return storedValues(*dialog.settings, param().keys); }
};

// PDEPanelsForType has three outcomes, and the test keeps them apart: an optional holding an empty
// list for another panel type, an empty optional when the dialog has no PPD, and a list of exactly
// one panel for the print dialog with a PPD. The plug-in gets its bundle through initWithBundle
// before it is asked for panels.
TEST_P(FeaturePanel, BundleIsOfferedOnlyForThePrintDialogTypeAndOnlyWithAPPD) {
  const auto bundle = host::NSBundle::bundleWithPath(param().bundle.dir);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(text(bundle->bundleIdentifier()), param().panelKind);
  EXPECT_EQ(bundle->principalClassName(), param().principalClass);
  auto plugIn = std::dynamic_pointer_cast<host::PDEPlugIn>(bundle->createPrincipalObject());
  ASSERT_NE(plugIn, nullptr);
  EXPECT_TRUE(plugIn->initWithBundle(bundle));

  const Dialog dialog{productPpd()};
  const auto other =
      plugIn->PDEPanelsForType("00000000-0000-0000-0000-000000000000", dialog.callback);
  ASSERT_TRUE(other.has_value());
  EXPECT_TRUE(other->empty());

  const Dialog noPPD{fixturePpd("no-such-file.ppd")};
  // Makes sure that the dialog really lacks a PPD; otherwise the check that follows would say
  // nothing about that situation.
  ASSERT_EQ(noPPD.ppdFile(), nullptr);
  EXPECT_FALSE(
      plugIn->PDEPanelsForType(host::kPDEPanelTypePrintDialog, noPPD.callback).has_value());

  const auto offered = plugIn->PDEPanelsForType(host::kPDEPanelTypePrintDialog, dialog.callback);
  ASSERT_TRUE(offered.has_value());
  ASSERT_EQ(offered->size(), 1U);
  host::PDEPanel& panel = *offered->front();
  EXPECT_EQ(text(panel.panelKind().get()), param().panelKind);
  EXPECT_EQ(text(panel.panelName().get()), param().title);
  EXPECT_TRUE(panel.shouldHide());
  // The keys are expected as soon as the panel is offered, before its view has been asked for. A
  // panel that was never given a callback has none, as the last test shows.
  EXPECT_EQ(strings(panel.supportedPPDOptionKeys().get()), param().keys);
}

// Works in two passes: first the panel's list against the expected IDs and keys, in order, then
// each source row against the object the nib holds under that outlet name. Together they tie an ID
// to the right control, which a comparison of IDs alone would not do.
TEST_P(FeaturePanel, ControlsAreTheNibsOutletsInTableOrderWithTheirIDsAndActions) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  const auto controls = panel->panelControls();
  std::vector<std::int32_t> ids;
  std::vector<std::string> keys;
  for (const host::PDEPanelControl& control : controls) {
    // A control without an ID becomes -1, which no case lists, so the comparison of IDs fails and
    // an empty optional is not read.
    ids.push_back(control.controlID.value_or(-1));
    if (!control.settingKey.empty()) keys.push_back(control.settingKey);
    EXPECT_EQ(control.control->action(), param().action) << control.control->identifier();
    // Action and target belong together: the name alone would not show that the message goes to
    // this panel object. Labels are checked as well, as the loop covers the whole list.
    EXPECT_EQ(control.control->target(), panel.shared()) << control.control->identifier();
  }
  EXPECT_EQ(ids, param().ids);
  EXPECT_EQ(keys, param().keys);

  // Every row of the bundle's own control table is the nib object of its outlet.
  for (const panelkit::ControlSourceSpec& source : param().controlSources) {
    // The end row has no outlet and stands for no control. Setup's table has 15 rows, of which 14
    // are looked up.
    if (source.outlet.empty()) continue;
    // Searched by ID and not by position, so the source rows may stand in another order than the
    // panel's list.
    const auto listed = std::find_if(controls.begin(), controls.end(), [&](const auto& control) {
      return control.controlID == source.id;
    });
    ASSERT_NE(listed, controls.end()) << source.id;
    // Compares pointers: the panel has to list the very object that sits in the view, not another
    // control with the same properties.
    EXPECT_EQ(listed->control, panel->panelView()->viewWithIdentifier(source.outlet)) << source.id;
  }
  const auto& [labelOutlet, labelText] = param().firstLabel;
  EXPECT_EQ(text(panel.label(labelOutlet)->stringValue().get()), labelText);
}

// A nib owner that takes every outlet, to look at the nib as the bundle ships it.
class NibOwner final : public toolkit::NSObject {
 public:
  bool setOutlet(std::string_view name, const toolkit::NSObjectRef& object) override {
    // The name is copied into a string because a string_view does not own its characters, and the
    // list is read after loading has finished.
    objects.emplace_back(std::string{name}, object);
    return true;
  }
  std::vector<std::pair<std::string, toolkit::NSObjectRef>> objects;
};

// Loads the nib with a plain owner in place of the panel, so no panel code has run that could set
// a state or an action. What is checked here is the content of the nib alone.
TEST_P(FeaturePanel, NibCheckBoxesStartOffAndEveryControlSendsThePanelsAction) {
  const auto bundle = host::NSBundle::bundleWithPath(param().bundle.dir);
  ASSERT_NE(bundle, nullptr);
  const auto nib = bundle->pathForResource(param().bundleName, "nib");
  ASSERT_TRUE(nib.has_value());
  const auto owner = std::make_shared<NibOwner>();
  ASSERT_TRUE(toolkit::loadNibFile(*nib, *owner, {}));
  std::size_t controls = 0;
  for (const auto& [name, object] : owner->objects) {
    if (const auto* box = dynamic_cast<const toolkit::NSButton*>(object.get())) {
      EXPECT_EQ(box->state(), toolkit::NSOffState) << name;
    }
    // A separate test, not an else branch: a check box is a control too and must be counted. The
    // total has to match the case's IDs, 14 for Setup, 16 for Finishing and 24 for ImageLayout.
    if (const auto* control = dynamic_cast<const toolkit::NSControl*>(object.get())) {
      ++controls;
      EXPECT_EQ(control->action(), param().action) << name;
    }
  }
  EXPECT_EQ(controls, param().ids.size());  // an outlet for every control and label, no more
}

TEST_P(FeaturePanel, CreationStoresEveryOptionWithItsPPDDefaultAndShowsIt) {
  const Dialog dialog{productPpd()};
  // No model exists before the panel is opened, so the values found afterwards come from its
  // creation.
  ASSERT_EQ(storedModel(*dialog.settings, kQueue), nullptr);
  const OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  const Lines defaults = keyedValues(param().keys, param().productDefaults);
  EXPECT_EQ(stored(dialog), defaults);
  EXPECT_EQ(shownValues(*panel), defaults);
}

// The expected values are what remains once the constraints have been applied, not the defaults of
// constraints.ppd. Finishing and Setup end up with the same values as under the product PPD
// although a default in this PPD differs, while ImageLayout's TextScreen changes from "Resolution"
// to "Standard".
TEST_P(FeaturePanel, CreationUnderConstraintsStoresTheValuesTheConstraintsLeave) {
  const Dialog dialog{fixturePpd("constraints.ppd")};
  const OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  const Lines expected = keyedValues(param().keys, param().constrainedDefaults);
  EXPECT_EQ(stored(dialog), expected);
  EXPECT_EQ(shownValues(*panel), expected);
}

TEST_P(FeaturePanel, MissingOptionIsHiddenAndASingleChoiceStaysDisabled) {
  const Dialog dialog{fixturePpd("partial.ppd")};
  // The capture has to start before the panel is opened, because the messages come from its
  // creation. Holding it in an optional lets the test end it with reset() before the later steps.
  std::optional<toolkit::ScopedLogCapture> log{std::in_place};
  const OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  // The pop-up was not filled, and the control table has no option record for it.
  const std::string missingOption = std::string{"keyword:"} + param().missing.key + " is NULL";
  // Exactly one such line is expected: the missing option causes it, while the pop-up with a
  // single choice counts as filled.
  EXPECT_EQ(std::count(log->lines().begin(), log->lines().end(), "init Popup Error!"), 1);
  EXPECT_EQ(std::count(log->lines().begin(), log->lines().end(), missingOption), 1);
  log.reset();
  // Run after creation, willShow, a user action and a restore, since each of these could enable
  // the control again. An ASSERT in a lambda leaves only the lambda, so the test itself goes on
  // after such a failure.
  const auto expectSingleChoiceDisabled = [&](const char* when) {
    const toolkit::NSPopUpButton* single = panel.popUp(param().singleChoice.popUp);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->numberOfItems(), 1) << when;
    EXPECT_TRUE(disabled(single)) << when;
    EXPECT_TRUE(isGray(panel.label(param().singleChoice.label))) << when;
  };

  const toolkit::NSPopUpButton* missing = panel.popUp(param().missing.popUp);
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->isHidden());
  EXPECT_EQ(missing->numberOfItems(), 0);
  const toolkit::NSTextField* missingLabel = panel.label(param().missing.label);
  ASSERT_NE(missingLabel, nullptr);
  // Only the pop-up is hidden. Its label stays visible and black, unlike the label of the single
  // choice, which is gray.
  EXPECT_FALSE(missingLabel->isHidden());
  EXPECT_TRUE(isBlack(missingLabel));
  // "(none)" in parentheses means that nothing is stored for the key; the choice keyword "None" is
  // a real value and would not match.
  EXPECT_EQ(storedText(storedModel(*dialog.settings, kQueue), param().missing.key), "(none)");
  // The summary has a line for every option but the missing one.
  Lines summary = param().productSummary;
  const auto missingKey = std::find(param().keys.begin(), param().keys.end(), param().missing.key);
  ASSERT_NE(missingKey, param().keys.end());
  // The shared index leads from the key to its title: Setup's BackCoverTray is at index 4, where
  // the summary has "Back cover tray", so the label must read "Back cover tray:". The check before
  // it keeps a key that was not found from indexing past the end.
  const std::string missingTitle =
      summary[static_cast<std::size_t>(missingKey - param().keys.begin())].first;
  EXPECT_EQ(text(missingLabel->stringValue().get()), missingTitle + ":");
  std::vector<std::string> titles;
  // Only titles are compared, because the expected values belong to the product PPD and this panel
  // was opened with another one.
  for (const auto& [title, value] : summaryLines(*panel->summaryInfo())) titles.push_back(title);
  std::vector<std::string> expectedTitles;
  for (const auto& [title, value] : summary) {
    if (title != missingTitle) expectedTitles.push_back(title);
  }
  EXPECT_EQ(titles, expectedTitles);
  expectSingleChoiceDisabled("after creation");

  panel->willShow();
  expectSingleChoiceDisabled("after willShow");
  ASSERT_TRUE(choose(panel.popUp(param().userChoice.popUp), param().userChoice.choice));
  expectSingleChoiceDisabled("after a user action");
  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  expectSingleChoiceDisabled("after restore");
}

TEST_P(FeaturePanel, UserChoiceIsStoredMarkedShownSummarisedAndPrinted) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  const Choice& choice = param().userChoice;
  toolkit::NSPopUpButton* popUp = panel.popUp(choice.popUp);
  ASSERT_NE(popUp, nullptr);
  // The choice must not be marked yet, or the mark found later would prove nothing about the
  // user's action.
  ASSERT_FALSE(cupsapi::isMarked(*dialog.ppd, choice.key, choice.choice));

  ASSERT_TRUE(choose(popUp, choice.choice));
  EXPECT_EQ(storedText(storedModel(*dialog.settings, kQueue), choice.key), choice.choice);
  EXPECT_TRUE(cupsapi::isMarked(*dialog.ppd, choice.key, choice.choice));
  EXPECT_EQ(stateOf(*popUp).selected, choice.choice);

  Lines summary = param().productSummary;
  const auto position = std::find(param().keys.begin(), param().keys.end(), choice.key);
  // Replaces one value and leaves the other lines as they were, so the comparison also notices an
  // option that changed along with the chosen one. In Setup, index 3 goes from {"Back cover",
  // "Off"} to {"Back cover", "Blank Cover"}.
  summary[static_cast<std::size_t>(position - param().keys.begin())].second = choice.title;
  EXPECT_EQ(summaryLines(*panel->summaryInfo()), summary);

  // The values of the whole model dictionary reach the top level of the print settings, also
  // those another panel stored there.
  modelOf(*dialog.settings)->setValue("WaitMode", cf::str("secure"));
  // Until shouldPrint() is called, the choice is in the model dictionary only; the copy at the top
  // level appears with that call, not with the user's action.
  EXPECT_EQ(dialog.settings->value(choice.key), nullptr);
  EXPECT_TRUE(panel->shouldPrint());
  for (const auto& [key, value] : stored(dialog)) {
    EXPECT_EQ(text(cf::as<cf::String>(dialog.settings->value(key))), value) << key;
  }
  EXPECT_EQ(text(cf::as<cf::String>(dialog.settings->value("WaitMode"))), "secure");
}

TEST_P(FeaturePanel, SummaryListsEveryControlInTableOrderWithItsLocalisedTitle) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  const auto summary = panel->summaryInfo();
  EXPECT_EQ(summaryLines(*summary), param().productSummary);
  // The summary object holds one entry beyond its lines, so Setup's seven options give a count of
  // 8. A panel without tables gives 0, not 1.
  EXPECT_EQ(summary->count(), static_cast<long>(param().productSummary.size()) + 1);
}

// Restoring has to treat two options differently in one call: the one whose stored value was
// changed keeps it, and the one whose value was removed gets its PPD default back.
TEST_P(FeaturePanel, RestoreKeepsStoredValuesAndStoresDefaultsForTheRest) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  const Choice& choice = param().userChoice;
  // Picks an option other than the changed one: the first key, or the last if the first is the
  // changed one. In all three cases it is the first, such as MediaType in Setup.
  const std::string& otherKey =
      param().keys.front() != choice.key ? param().keys.front() : param().keys.back();
  // Values as a saved print job brings them: one option changed, another not stored at all.
  cf::MutableDictionary* model = modelOf(*dialog.settings);
  ASSERT_NE(model, nullptr);
  // Written straight into the dictionary, past the controls, so the panel learns of both changes
  // only through the restore below.
  model->setValue(choice.key, cf::str(choice.choice));
  model->removeValue(otherKey);

  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  Lines expected = keyedValues(param().keys, param().productDefaults);
  // The binding is a reference, so the assignment changes the expected list itself.
  for (auto& [key, value] : expected) {
    if (key == choice.key) value = choice.choice;
  }
  EXPECT_EQ(stored(dialog), expected);
  EXPECT_EQ(shownValues(*panel), expected);

  // Saving stores what the panel shows, whatever the dictionary lost meanwhile.
  model->removeAllValues();
  // With the dictionary emptied, the controls still show the restored values, and the full list
  // has to come back from them.
  EXPECT_TRUE(panel->saveValuesAndReturnError(nullptr));
  EXPECT_EQ(stored(dialog), expected);
}

TEST_P(FeaturePanel, PaperChangeRefreshesThePanelUntilItIsDestroyed) {
  const Dialog dialog{productPpd()};
  auto& center = host::NSNotificationCenter::defaultCenter();
  const std::size_t observersBefore = center.observerCount();
  OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  // Opening the panel adds one observer. The count is taken relative to the start, so observers
  // left by something else do not matter.
  EXPECT_EQ(center.observerCount(), observersBefore + 1);
  const Choice& choice = param().userChoice;
  toolkit::NSPopUpButton* popUp = panel.popUp(choice.popUp);
  ASSERT_NE(popUp, nullptr);

  // Another panel of the dialog stores a value; this one shows it at its next refresh.
  modelOf(*dialog.settings)->setValue(choice.key, cf::str(choice.choice));
  // Storing a value does not by itself change the control: Fold still shows "None" in Finishing
  // when "Half" is already stored. This shows that the notification causes the refresh.
  EXPECT_NE(stateOf(*popUp).selected, choice.choice);
  center.postNotificationName(host::kPMPrintDestinationPaperDidChangeNotification,
                              dialog.settings.get());
  EXPECT_EQ(stateOf(*popUp).selected, choice.choice);

  panel.close();
  EXPECT_EQ(center.observerCount(), observersBefore);
  // Posted once more with the panel closed: an observer left behind would now be called for a
  // panel that is gone. The pop-up pointer is not used after close() either; only the stored value
  // is read.
  center.postNotificationName(host::kPMPrintDestinationPaperDidChangeNotification, nullptr);
  // The values stay with the print settings.
  EXPECT_EQ(storedText(storedModel(*dialog.settings, kQueue), choice.key), choice.choice);
}

// Compares the addresses of the view and the pop-up. A view built a second time would bring new
// controls, and the user's choice and the pointers held to the old ones would be lost.
TEST_P(FeaturePanel, SecondPanelViewIsTheSameViewWithTheSameControls) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{param().bundle, dialog};
  ASSERT_TRUE(panel);
  toolkit::NSView* first = panel->panelView();
  ASSERT_NE(first, nullptr);
  toolkit::NSPopUpButton* popUp = panel.popUp(param().userChoice.popUp);
  ASSERT_TRUE(choose(popUp, param().userChoice.choice));
  panel->willShow();
  EXPECT_EQ(panel->panelView(), first);
  EXPECT_EQ(panel.popUp(param().userChoice.popUp), popUp);
  EXPECT_EQ(stateOf(*popUp).selected, param().userChoice.choice);
}

TEST_P(FeaturePanel, PanelWithoutTablesLogsItsLinesAndDoesNothingElse) {
  const auto bundle = host::NSBundle::bundleWithPath(param().bundle.dir);
  ASSERT_NE(bundle, nullptr);
  // The panel class as the dialog could make it by name, never given a callback.
  const auto panel = std::dynamic_pointer_cast<host::PDEPanel>(
      bundle->createInstanceOfClass(param().bundle.panelClass));
  ASSERT_NE(panel, nullptr);
  // Started after the object is made, so it records only the three calls that follow.
  const toolkit::ScopedLogCapture log;
  panel->willShow();
  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  const auto summary = panel->summaryInfo();
  // Three calls log four lines, because a restore logs its own line and then a further updateUI.
  // In Setup the order is updateUI, restoreValuesAndReturnError, updateUI, summaryInfo.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{param().logLines[0], param().logLines[1],
                                                   param().logLines[0], param().logLines[2]}));
  EXPECT_EQ(summary->count(), 0);
  EXPECT_TRUE(strings(panel->supportedPPDOptionKeys().get()).empty());
  EXPECT_TRUE(panel->panelControls().empty());
  EXPECT_TRUE(panel->shouldPrint());
}

// CaseName supplies the last part of each test's name. GoogleTest wants these parts unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bundles, FeaturePanel, ::testing::ValuesIn(cases()),
                         panelkit::testing::CaseName{});

}  // namespace
}  // namespace vezel4::panels::testing
