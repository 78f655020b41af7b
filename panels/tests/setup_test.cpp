// The Paper setup page's own cases: the transparency rows, whose outlets are named ohp… but
// whose PPD keywords are "TransparencyInterleave" and "OHPOpTray", and the page's UIConstraints.
#include <gtest/gtest.h>

#include <string>

#include "panel_host.h"

namespace vezel4::panels::testing {
namespace {

// Looks the model up again in the dialog's settings on each call, so a check made after choose()
// compares what is now stored for kQueue, not what a control shows. The key is passed on
// unchanged, and "(none)" is the text the tests expect for a key with nothing stored.
std::string stored(const Dialog& dialog, const char* key) {
  return storedText(storedModel(*dialog.settings, kQueue), key);
}

// Walks one open panel from its initial paper type to "Transparency", checking both the controls
// and the stored settings. The steps share state, so their order matters.
TEST(Setup, InterleavingFollowsThePaperTypeUnderItsPPDKeyword) {
  const Dialog dialog{productPpd()};
  const OpenPanel panel{kSetupBundle, dialog};
  ASSERT_TRUE(panel);
  const toolkit::NSPopUpButton* interleave = panel.popUp("ohpInterleavePopUp");
  ASSERT_NE(interleave, nullptr);
  for (const auto& control : panel->panelControls()) {
    if (control.control == interleave) {
      EXPECT_EQ(control.settingKey, "TransparencyInterleave");
    }
  }
  // Plain paper: nothing to interleave.
  EXPECT_TRUE(disabled(interleave));
  EXPECT_TRUE(isGray(panel.label("ohpInterleaveStaticText")));
  EXPECT_TRUE(enabled(panel.popUp("frontCoverPagePopUp")));
  // A disabled pop-up still has its choice in the settings: "None" is stored, which differs from
  // the "(none)" expected two checks below.
  EXPECT_EQ(stored(dialog, "TransparencyInterleave"), "None");
  EXPECT_EQ(stored(dialog, "OHPOpTray"), "Tray2");
  // The outlet's own stem must not turn up as a second key beside the PPD keyword.
  EXPECT_EQ(stored(dialog, "ohpInterleave"), "(none)");

  ASSERT_TRUE(choose(panel.popUp("mediaTypePopUp"), "Transparency"));
  EXPECT_TRUE(enabled(interleave));
  EXPECT_TRUE(isBlack(panel.label("ohpInterleaveStaticText")));
  // Transparencies get no covers.
  for (const char* outlet : {"frontCoverPagePopUp", "backCoverPagePopUp"}) {
    EXPECT_TRUE(disabled(panel.popUp(outlet))) << outlet;
  }
  for (const char* label : {"frontCoverPageStaticText", "backCoverPageStaticText"}) {
    EXPECT_TRUE(isGray(panel.label(label))) << label;
  }
  // This has to follow the switch to "Transparency", since the pop-up is disabled before it.
  ASSERT_TRUE(choose(panel.popUp("ohpInterleavePopUp"), "Printed"));
  EXPECT_EQ(stored(dialog, "TransparencyInterleave"), "Printed");
}

TEST(Setup, CoverTraysAndPrintedBackCoverNeedAFrontCover) {
  const Dialog dialog{fixturePpd("constraints.ppd")};
  const OpenPanel panel{kSetupBundle, dialog};
  ASSERT_TRUE(panel);
  const toolkit::NSPopUpButton* frontTray = panel.popUp("frontCoverTrayPopUp");
  const toolkit::NSPopUpButton* back = panel.popUp("backCoverPagePopUp");
  // Both pointers are kept for the whole test and `back` is dereferenced below, so a missing
  // outlet must end the test here.
  ASSERT_TRUE(frontTray != nullptr && back != nullptr);
  EXPECT_TRUE(disabled(frontTray));
  EXPECT_TRUE(isGray(panel.label("frontCoverTrayStaticText")));
  // The default "Printed" was moved to the first choice left.
  EXPECT_EQ(
      stateOf(*back),
      (PopUpState{
          {"Off", "Blank Cover", "Printed Cover"}, "None", true, false, {true, true, false}}));

  ASSERT_TRUE(choose(panel.popUp("frontCoverPagePopUp"), "Blank"));
  EXPECT_TRUE(enabled(frontTray));
  EXPECT_TRUE(isBlack(panel.label("frontCoverTrayStaticText")));
  EXPECT_EQ(stateOf(*back).itemsEnabled, (std::vector<bool>{true, true, true}));
  // Lifting the constraint re-enables the third item but does not bring back the earlier default:
  // the selection stays at "None".
  EXPECT_EQ(stateOf(*back).selected, "None");

  // Transparencies are not fed from the bypass tray.
  ASSERT_TRUE(choose(panel.popUp("mediaTypePopUp"), "Transparency"));
  // The flags go by item position, so only the third tray is ruled out.
  EXPECT_EQ(stateOf(*panel.popUp("ohpOpTrayPopUp")).itemsEnabled,
            (std::vector<bool>{true, true, false}));
}

}  // namespace
}  // namespace vezel4::panels::testing
