// A change of the document's paper, one case per page: a choice the user made that the new paper
// does not allow is undone, shown undone and stored, and stays undone when the paper changes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cupsapi/ppd.h"
#include "panel_host.h"

namespace vezel4::panels::testing {
namespace {

struct PaperChangeCase {
  std::string name;
  BundleInfo bundle;
  std::string ppd;  // a fixture, or empty for the product PPD
  const char* popUp;
  const char* label;
  const char* key;
  const char* choice;  // chosen on A4
  const char* paper;   // then the paper becomes this, portrait
  double width;
  double height;
  PopUpState after;  // what the pop-up shows then
  bool labelGray;
};

class PaperChange : public ::testing::TestWithParam<PaperChangeCase> {};

TEST_P(PaperChange, UndoesAChoiceTheNewPaperForbidsAndKeepsItUndone) {
  const PaperChangeCase& c = GetParam();
  const Dialog dialog{c.ppd.empty() ? productPpd() : fixturePpd(c.ppd)};
  const OpenPanel panel{c.bundle, dialog};
  ASSERT_TRUE(panel);
  toolkit::NSPopUpButton* popUp = panel.popUp(c.popUp);
  ASSERT_TRUE(choose(popUp, c.choice));
  const cf::Dictionary* model = storedModel(*dialog.settings, kQueue);
  ASSERT_EQ(storedText(model, c.key), c.choice);

  changePaper(dialog, c.paper, c.width, c.height);
  EXPECT_EQ(stateOf(*popUp), c.after);
  EXPECT_EQ(storedText(model, c.key), c.after.selected);
  EXPECT_TRUE(cupsapi::isMarked(*dialog.ppd, c.key, c.after.selected.c_str()));
  EXPECT_TRUE(c.labelGray ? isGray(panel.label(c.label)) : isBlack(panel.label(c.label)));

  changePaper(dialog, "A4", 595, 842);
  EXPECT_EQ(stateOf(*popUp).itemsEnabled, std::vector<bool>(c.after.titles.size(), true));
  EXPECT_TRUE(enabled(popUp));
  EXPECT_TRUE(isBlack(panel.label(c.label)));
  EXPECT_EQ(stateOf(*popUp).selected, c.after.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PaperChange,
    ::testing::Values(
        // No 1200 dpi on A5: Resolution is left with one choice, disabled, its label gray.
        PaperChangeCase{"ImageLayout",
                        kImageLayoutBundle,
                        "constraints.ppd",
                        "resolutionPopUp",
                        "resolutionStaticText",
                        "Resolution",
                        "1200dpi",
                        "A5",
                        420,
                        595,
                        {{"600 dpi", "1200 dpi"}, "600dpi", false, false, {true, false}},
                        true},
        // No three holes on A3.
        PaperChangeCase{"Finishing",
                        kFinishingBundle,
                        "",
                        "punchPopUp",
                        "punchStaticText",
                        "Punch",
                        "3Hole",
                        "A3",
                        842,
                        1191,
                        {{"Off", "2 Holes", "3 Holes", "4 Holes"},
                         "None",
                         true,
                         false,
                         {true, true, false, true}},
                        false},
        // No thick paper on A5.
        PaperChangeCase{"Setup",
                        kSetupBundle,
                        "constraints.ppd",
                        "mediaTypePopUp",
                        "mediaTypeStaticText",
                        "MediaType",
                        "Thick",
                        "A5",
                        420,
                        595,
                        {{"Plain Paper", "Thick Paper", "Labels", "Transparency"},
                         "Plain",
                         true,
                         false,
                         {true, false, true, true}},
                        false}),
    panelkit::testing::CaseName{});

}  // namespace
}  // namespace vezel4::panels::testing
