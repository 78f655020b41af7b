// The Finishing page's own cases: check boxes over Boolean options, and the finisher's
// UIConstraints as the user meets them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "panel_host.h"

namespace vezel4::panels::testing {
namespace {

const std::vector<const char*> kLabels = {"outputBinStaticText",   "bindingStaticText",
                                          "combinationStaticText", "stapleStaticText",
                                          "punchStaticText",       "foldStaticText"};

std::string stored(const Dialog& dialog, const char* key) {
  return storedText(storedModel(*dialog.settings, kQueue), key);
}

// A click on a check box stores the PPD choice whose index is the box's new state (the first
// choice off, the second on) and then shows the stored value.
struct CheckBoxCase {
  const char* name;
  const char* ppd;
  const char* checkBox;
  const char* key;
  const char* storedAfterClick;
  int stateAfterClick;
  std::optional<const char*> storedAfterSecondClick;
};

class FinishingCheckBox : public ::testing::TestWithParam<CheckBoxCase> {};

TEST_P(FinishingCheckBox, ClickStoresTheChoiceAtTheBoxsStateAndShowsTheStoredValue) {
  const CheckBoxCase& c = GetParam();
  const Dialog dialog{c.ppd == std::string_view{"product"} ? productPpd() : fixturePpd(c.ppd)};
  const OpenPanel panel{kFinishingBundle, dialog};
  ASSERT_TRUE(panel);
  toolkit::NSButton* box = panel.checkBox(c.checkBox);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->state(), toolkit::NSOffState);
  ASSERT_TRUE(box->performClick());
  EXPECT_EQ(stored(dialog, c.key), c.storedAfterClick);
  EXPECT_EQ(box->state(), c.stateAfterClick);
  EXPECT_TRUE(enabled(box));  // a check box is never disabled for having one choice
  if (c.storedAfterSecondClick) {
    ASSERT_TRUE(box->performClick());
    EXPECT_EQ(stored(dialog, c.key), *c.storedAfterSecondClick);
    EXPECT_EQ(box->state(), toolkit::NSOffState);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishingCheckBox,
    ::testing::Values(
        // False, then True: on stores "True", off "False".
        CheckBoxCase{"FalseThenTrue", "product", "ovduplexCheckBox", "OVDuplex", "True",
                     toolkit::NSOnState, "False"},
        // True, then False: on stores the second choice, "False", which shows as off.
        CheckBoxCase{"TrueThenFalse", "partial.ppd", "offsetCheckBox", "Offset", "False",
                     toolkit::NSOffState, std::nullopt},
        // One choice: on names no choice, so nothing is stored and the box shows off again.
        CheckBoxCase{"OneChoice", "partial.ppd", "centerEraseCheckBox", "CenterErase", "False",
                     toolkit::NSOffState, std::nullopt}),
    panelkit::testing::CaseName{});

TEST(Finishing, BookletFollowsDuplexAndLeavesOnlyTheStaplesItAllows) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{kFinishingBundle, dialog};
  ASSERT_TRUE(panel);
  toolkit::NSPopUpButton* combination = panel.popUp("combinationPopUp");
  toolkit::NSPopUpButton* staple = panel.popUp("staplePopUp");
  ASSERT_TRUE(combination != nullptr && staple != nullptr);

  // One-sided: no booklet, so the combination pop-up has one choice left and is disabled. A4
  // paper and the left edge forbid the saddle stitch and the top and right staples.
  EXPECT_EQ(stateOf(*combination),
            (PopUpState{{"Off", "Booklet"}, "None", false, false, {true, false}}));
  EXPECT_TRUE(isGray(panel.label("combinationStaticText")));
  EXPECT_EQ(stateOf(*staple).itemsEnabled,
            (std::vector<bool>{true, true, true, true, false, false, false}));
  EXPECT_TRUE(enabled(staple));

  ASSERT_TRUE(panel.checkBox("ovduplexCheckBox")->performClick());
  EXPECT_EQ(stateOf(*combination),
            (PopUpState{{"Off", "Booklet"}, "None", true, false, {true, true}}));
  EXPECT_TRUE(isBlack(panel.label("combinationStaticText")));

  ASSERT_TRUE(choose(combination, "Booklet"));
  EXPECT_EQ(stored(dialog, "Combination"), "Booklet");
  // A booklet is two-sided and collated: both boxes keep their state and take no input.
  EXPECT_TRUE(disabled(panel.checkBox("ovduplexCheckBox")));
  EXPECT_EQ(panel.checkBox("ovduplexCheckBox")->state(), toolkit::NSOnState);
  EXPECT_TRUE(disabled(panel.checkBox("ovcollateCheckBox")));
  EXPECT_EQ(panel.checkBox("ovcollateCheckBox")->state(), toolkit::NSOnState);
  // Only "Off" is left of the staples (the saddle stitch needs another paper size), so the
  // staple pop-up is disabled; punching is not allowed at all.
  EXPECT_EQ(stateOf(*staple).itemsEnabled,
            (std::vector<bool>{true, false, false, false, false, false, false}));
  EXPECT_TRUE(disabled(staple));
  EXPECT_TRUE(isGray(panel.label("stapleStaticText")));
  EXPECT_TRUE(disabled(panel.popUp("punchPopUp")));
  EXPECT_TRUE(isGray(panel.label("punchStaticText")));
  EXPECT_TRUE(enabled(panel.popUp("foldPopUp")));
  EXPECT_TRUE(isBlack(panel.label("foldStaticText")));
  EXPECT_FALSE(panel.checkBox("ovduplexCheckBox")->performClick());  // refused
}

TEST(Finishing, InnerTrayHasNoFinisherAndNoOffsetStacking) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{kFinishingBundle, dialog};
  ASSERT_TRUE(panel);
  toolkit::NSButton* offset = panel.checkBox("offsetCheckBox");
  ASSERT_NE(offset, nullptr);

  ASSERT_TRUE(choose(panel.popUp("outputBinPopUp"), "InnerTray"));
  EXPECT_TRUE(disabled(offset));
  EXPECT_EQ(offset->state(), toolkit::NSOffState);
  for (const char* outlet : {"staplePopUp", "punchPopUp", "foldPopUp"}) {
    EXPECT_TRUE(disabled(panel.popUp(outlet))) << outlet;
  }
  for (const char* label : {"stapleStaticText", "punchStaticText", "foldStaticText"}) {
    EXPECT_TRUE(isGray(panel.label(label))) << label;
  }
  EXPECT_TRUE(isBlack(panel.label("outputBinStaticText")));

  ASSERT_TRUE(choose(panel.popUp("outputBinPopUp"), "FinisherUpper"));
  EXPECT_TRUE(enabled(offset));
  ASSERT_TRUE(offset->performClick());
  EXPECT_EQ(stored(dialog, "Offset"), "True");
  // Offset stacking rules the inner tray out in turn.
  EXPECT_EQ(stateOf(*panel.popUp("outputBinPopUp")).itemsEnabled,
            (std::vector<bool>{true, true, false}));
  for (const char* label : {"stapleStaticText", "punchStaticText", "foldStaticText"}) {
    EXPECT_TRUE(isBlack(panel.label(label))) << label;
  }
}

TEST(Finishing, PaperChangeToASizeTheFinisherCannotHandleDisablesStaplePunchAndFold) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{kFinishingBundle, dialog};
  ASSERT_TRUE(panel);
  changePaper(dialog, "A5", 420, 595);
  for (const char* outlet : {"staplePopUp", "punchPopUp", "foldPopUp"}) {
    EXPECT_TRUE(disabled(panel.popUp(outlet))) << outlet;
  }
  for (const char* label : {"stapleStaticText", "punchStaticText", "foldStaticText"}) {
    EXPECT_TRUE(isGray(panel.label(label))) << label;
  }
  changePaper(dialog, "A4", 595, 842);
  for (const char* outlet : {"staplePopUp", "punchPopUp", "foldPopUp"}) {
    EXPECT_TRUE(enabled(panel.popUp(outlet))) << outlet;
  }
}

TEST(Finishing, ScaleToFitTakesTheDestinationPaperFromSystem10_4On) {
  const Dialog dialog{productPpd()};
  dialog.settings->setValue("com.apple.print.PageToPaperMappingType", cf::Number::create(2), false);
  dialog.settings->setDestinationPaper(std::make_shared<host::PMPaper>(cf::str("A5"), 420, 595));
  const OpenPanel panel{kFinishingBundle, dialog};
  ASSERT_TRUE(panel);
  // The A4 document is printed on A5, which the finisher does not staple.
  EXPECT_TRUE(disabled(panel.popUp("staplePopUp")));

  // An older system knows no scale to fit: the document's own A4 paper counts. Its custom paper
  // list (in an empty Preferences folder here) renames no paper.
  {
    const ScopedPreferencesFolder preferences;
    const host::ScopedSystemVersion system{0x1039};
    panel->willShow();
    EXPECT_TRUE(enabled(panel.popUp("staplePopUp")));
  }
  panel->willShow();
  EXPECT_TRUE(disabled(panel.popUp("staplePopUp")));
}

TEST(Finishing, ACheckBoxDisabledByAConstraintTakesNothingElseWithIt) {
  const Dialog dialog{fixturePpd("constraints.ppd")};
  const OpenPanel panel{kFinishingBundle, dialog};
  ASSERT_TRUE(panel);
  // The left binding edge turned Offset's default off at creation.
  EXPECT_TRUE(disabled(panel.checkBox("offsetCheckBox")));
  EXPECT_EQ(panel.checkBox("offsetCheckBox")->state(), toolkit::NSOffState);
  for (const char* label : kLabels) EXPECT_TRUE(isBlack(panel.label(label))) << label;

  ASSERT_TRUE(choose(panel.popUp("bindingPopUp"), "TopEdge"));
  EXPECT_TRUE(disabled(panel.checkBox("centerEraseCheckBox")));
  EXPECT_TRUE(enabled(panel.checkBox("offsetCheckBox")));
  EXPECT_EQ(stored(dialog, "Offset"), "False");
  for (const char* label : kLabels) EXPECT_TRUE(isBlack(panel.label(label))) << label;
  for (const auto& control : panel->panelControls()) {
    if (control.settingKey != "CenterErase") {
      EXPECT_TRUE(enabled(control.control)) << control.control->identifier();
    }
  }
}

TEST(Finishing, PaperTypeChosenOnThePaperSetupPageTurnsDuplexOff) {
  const Dialog dialog{fixturePpd("constraints.ppd")};
  const OpenPanel finishing{kFinishingBundle, dialog};
  const OpenPanel setup{kSetupBundle, dialog};
  ASSERT_TRUE(finishing && setup);
  toolkit::NSButton* duplex = finishing.checkBox("ovduplexCheckBox");
  ASSERT_TRUE(duplex->performClick());
  ASSERT_EQ(stored(dialog, "OVDuplex"), "True");

  ASSERT_TRUE(choose(setup.popUp("mediaTypePopUp"), "Labels"));
  EXPECT_EQ(duplex->state(), toolkit::NSOnState);  // not refreshed yet
  finishing->willShow();
  EXPECT_EQ(duplex->state(), toolkit::NSOffState);
  EXPECT_TRUE(disabled(duplex));
  EXPECT_EQ(stored(dialog, "OVDuplex"), "False");
  EXPECT_TRUE(finishing->shouldPrint());
  EXPECT_EQ(text(cf::as<cf::String>(dialog.settings->value("OVDuplex"))), "False");
  EXPECT_EQ(text(cf::as<cf::String>(dialog.settings->value("MediaType"))), "Labels");
}

}  // namespace
}  // namespace vezel4::panels::testing
