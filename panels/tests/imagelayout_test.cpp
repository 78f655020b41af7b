// The Image quality page's own cases: its UIConstraints between its options and from the paper
// type of the Paper setup page.
#include <gtest/gtest.h>

#include <string>

#include "panel_host.h"

namespace vezel4::panels::testing {
namespace {

// Drives the pop-ups as a user would and checks each constraint both in the control's visible
// state and in the value stored for the test queue. Each test builds its own Dialog, and panels
// opened on one dialog share its settings, so a choice made in one shows in the other after
// willShow. Choices and `selected` are PPD names while `titles` holds the displayed text: "Auto"
// is the item shown as "Auto Color".
std::string stored(const Dialog& dialog, const char* key) {
  return storedText(storedModel(*dialog.settings, kQueue), key);
}

TEST(ImageLayout, BlackAndWhiteDisablesTextColorMatchingWithItsLabelAndKeepsItsValue) {
  const Dialog dialog{fixturePpd("constraints.ppd")};
  const OpenPanel panel{kImageLayoutBundle, dialog};
  ASSERT_TRUE(panel);
  const toolkit::NSPopUpButton* matching = panel.popUp("textColorMatchingPopUp");
  ASSERT_NE(matching, nullptr);
  ASSERT_TRUE(enabled(matching));
  ASSERT_TRUE(isBlack(panel.label("textColorMatchingStaticText")));

  ASSERT_TRUE(choose(panel.popUp("selectColorPopUp"), "Grayscale"));
  // The pop-up is disabled as a whole while both its items stay enabled, so Vivid remains
  // selected.
  EXPECT_EQ(stateOf(*matching),
            (PopUpState{{"Vivid", "No Matching"}, "Vivid", false, false, {true, true}}));
  EXPECT_TRUE(isGray(panel.label("textColorMatchingStaticText")));
  EXPECT_EQ(stored(dialog, "TextColorMatching"), "Vivid");

  ASSERT_TRUE(choose(panel.popUp("selectColorPopUp"), "Auto"));
  EXPECT_TRUE(enabled(matching));
  EXPECT_TRUE(isBlack(panel.label("textColorMatchingStaticText")));
}

TEST(ImageLayout, HighResolutionMovesPhotoSmoothingOffTheChoiceItForbids) {
  const Dialog dialog{fixturePpd("constraints.ppd")};
  const OpenPanel panel{kImageLayoutBundle, dialog};
  ASSERT_TRUE(panel);
  toolkit::NSPopUpButton* smoothing = panel.popUp("photoSmoothingPopUp");
  // High has to be selected first, or the resolution change would have no forbidden selection to
  // displace.
  ASSERT_TRUE(choose(smoothing, "High"));
  ASSERT_EQ(stored(dialog, "PhotoSmoothing"), "High");

  ASSERT_TRUE(choose(panel.popUp("resolutionPopUp"), "1200dpi"));
  // Only the third item goes off; the selection moves to Off, not to Low, which is also still
  // allowed.
  EXPECT_EQ(stateOf(*smoothing),
            (PopUpState{{"Off", "Low", "High"}, "Off", true, false, {true, true, false}}));
  EXPECT_EQ(stored(dialog, "PhotoSmoothing"), "Off");
  EXPECT_TRUE(isBlack(panel.label("photoSmoothingStaticText")));
  EXPECT_FALSE(choose(smoothing, "High"));  // the user cannot pick it again
  // Index 9 is the tenth summary line, unchecked, so a shorter summary would be read out of
  // bounds.
  EXPECT_EQ(summaryLines(*panel->summaryInfo())[9],
            (std::pair<std::string, std::string>{"Photo smoothing", "Off"}));
}

TEST(ImageLayout, TransparenciesChosenOnThePaperSetupPageRuleOutFullColor) {
  const Dialog dialog{fixturePpd("constraints.ppd")};
  const OpenPanel imageLayout{kImageLayoutBundle, dialog};
  const OpenPanel setup{kSetupBundle, dialog};
  ASSERT_TRUE(imageLayout && setup);
  toolkit::NSPopUpButton* color = imageLayout.popUp("selectColorPopUp");
  ASSERT_TRUE(choose(color, "Color"));

  ASSERT_TRUE(choose(setup.popUp("mediaTypePopUp"), "Transparency"));
  imageLayout->willShow();
  // Color, shown as "Full Color", was selected and is now off; two choices remain, so the pop-up
  // still takes input.
  EXPECT_EQ(stateOf(*color), (PopUpState{{"Auto Color", "Full Color", "Black and White"},
                                         "Auto",
                                         true,
                                         false,
                                         {true, false, true}}));
  EXPECT_EQ(stored(dialog, "SelectColor"), "Auto");
}

}  // namespace
}  // namespace vezel4::panels::testing
