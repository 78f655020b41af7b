// The three feature bundles, opened as the print dialog opens them, drawn in a real window and
// clicked through their widgets on a PPD with constraints: the choice a constraint rules out is
// greyed (and its label with it) as soon as its cause is picked, before anything else happens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gtk_test_support.h"
#include "gui/panel_renderer.h"
#include "panel_host.h"

namespace vezel4::panels::testing {
namespace {

using gui::testing::kBlack;
using gui::testing::kGray;
using gui::testing::labelColour;
using gui::testing::listRows;
using gui::testing::settle;

// What picking one choice does to another control of the same page.
struct ConstraintCase {
  std::string name;
  const BundleInfo* bundle;
  const char* causePopUp;  // outlet
  const char* causeKey;    // its PPD option
  const char* causeChoice;
  const char* target;        // outlet of the control the constraint reaches
  const char* targetChoice;  // the one item it reaches; null: the whole control
  const char* label;         // the target's label outlet, or null
  bool greyed;               // true: the pick greys the target; false: it ungreys it
};

std::ostream& operator<<(std::ostream& out, const ConstraintCase& c) { return out << c.name; }

const ConstraintCase kCases[] = {
    {"OneChoiceGreyed", &kImageLayoutBundle, "resolutionPopUp", "Resolution", "1200dpi",
     "photoSmoothingPopUp", "High", nullptr, true},
    {"PopUpAndLabelGreyed", &kImageLayoutBundle, "selectColorPopUp", "SelectColor", "Grayscale",
     "textColorMatchingPopUp", nullptr, "textColorMatchingStaticText", true},
    {"WholePopUpGreyed", &kFinishingBundle, "outputBinPopUp", "OutputBin", "InnerTray",
     "staplePopUp", nullptr, "stapleStaticText", true},
    {"CheckBoxGreyed", &kFinishingBundle, "bindingPopUp", "Binding", "TopEdge",
     "centerEraseCheckBox", nullptr, nullptr, true},
    {"PopUpAndLabelUngreyed", &kSetupBundle, "frontCoverPagePopUp", "FrontCoverPage", "Blank",
     "frontCoverTrayPopUp", nullptr, "frontCoverTrayStaticText", false},
};

class ConstraintGreying : public ::testing::TestWithParam<ConstraintCase> {
 protected:
  ScopedPreferencesFolder preferences;
  Dialog dialog{fixturePpd("constraints.ppd")};
};

// Whether the target, as the toolkit holds it, is greyed: the item or the whole control.
::testing::AssertionResult toolkitGreyed(const OpenPanel& panel, const ConstraintCase& c,
                                         bool greyed) {
  if (c.targetChoice == nullptr) {
    return enabledIs(panel.control<toolkit::NSControl>(c.target), !greyed);
  }
  const toolkit::NSPopUpButton* popUp = panel.popUp(c.target);
  const toolkit::NSMenuItem* item =
      popUp != nullptr ? popUp->itemAtIndex(itemOfChoice(*popUp, c.targetChoice)) : nullptr;
  if (item == nullptr) return ::testing::AssertionFailure() << "no item " << c.targetChoice;
  if (item->isEnabled() != greyed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << c.targetChoice << (greyed ? " is enabled" : " is disabled");
}

// The widget of the panel's control `outlet`, or null.
GtkWidget* widgetOf(const gui::PanelRenderer& renderer, const OpenPanel& panel,
                    const char* outlet) {
  const toolkit::NSView* view = panel.control<toolkit::NSView>(outlet);
  return view != nullptr ? renderer.widgetFor(*view) : nullptr;
}

// Whether the target's widget draws it greyed: an insensitive widget, or an insensitive row of
// the drop-down's list.
bool widgetGreyed(const OpenPanel& panel, const gui::PanelRenderer& renderer,
                  const ConstraintCase& c) {
  GtkWidget* widget = widgetOf(renderer, panel, c.target);
  const toolkit::NSPopUpButton* popUp = panel.popUp(c.target);
  if (widget == nullptr) return false;
  if (c.targetChoice == nullptr) return !gtk_widget_get_sensitive(widget);
  if (popUp == nullptr) return false;
  const long index = itemOfChoice(*popUp, c.targetChoice);
  const std::vector<gui::testing::ListRow> rows = listRows(widget);
  return index >= 0 && static_cast<std::size_t>(index) < rows.size() &&
         !rows[static_cast<std::size_t>(index)].sensitive;
}

TEST_P(ConstraintGreying, TheClickGreysTheChoiceAtOnce) {
  const ConstraintCase& c = GetParam();
  const OpenPanel panel(*c.bundle, dialog);
  ASSERT_TRUE(panel);
  gui::PanelRenderer renderer(*panel->panelView());
  const gui::testing::TestWindow window(renderer.widget());
  panel->willShow();
  renderer.synchronize();

  ASSERT_NE(panel.control<toolkit::NSControl>(c.target), nullptr);
  EXPECT_TRUE(toolkitGreyed(panel, c, !c.greyed));
  EXPECT_EQ(widgetGreyed(panel, renderer, c), !c.greyed);
  GtkWidget* label = c.label != nullptr ? widgetOf(renderer, panel, c.label) : nullptr;
  if (label != nullptr) {
    EXPECT_EQ(labelColour(label), c.greyed ? kBlack : kGray);
  }

  // The user picks the cause from its drop-down; nothing but that event runs before the checks.
  toolkit::NSPopUpButton* cause = panel.popUp(c.causePopUp);
  ASSERT_NE(cause, nullptr);
  const long index = itemOfChoice(*cause, c.causeChoice);
  ASSERT_GE(index, 0);
  gtk_drop_down_set_selected(GTK_DROP_DOWN(renderer.widgetFor(*cause)), static_cast<guint>(index));

  EXPECT_EQ(storedValues(*dialog.settings, {c.causeKey}),
            (std::vector<std::pair<std::string, std::string>>{{c.causeKey, c.causeChoice}}));
  EXPECT_TRUE(toolkitGreyed(panel, c, c.greyed));
  EXPECT_EQ(widgetGreyed(panel, renderer, c), c.greyed);
  if (label != nullptr) {
    EXPECT_EQ(labelColour(label), c.greyed ? kGray : kBlack);
    EXPECT_TRUE(c.greyed ? isGray(panel.label(c.label)) : isBlack(panel.label(c.label)));
  }

  // A greyed choice cannot be picked through its widget either.
  if (c.greyed && c.targetChoice != nullptr) {
    toolkit::NSPopUpButton* target = panel.popUp(c.target);
    ASSERT_NE(target, nullptr);
    const long before = target->indexOfSelectedItem();
    const long greyed = itemOfChoice(*target, c.targetChoice);
    gtk_drop_down_set_selected(GTK_DROP_DOWN(renderer.widgetFor(*target)),
                               static_cast<guint>(greyed));
    settle();
    EXPECT_EQ(target->indexOfSelectedItem(), before);
    EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(renderer.widgetFor(*target))),
              static_cast<guint>(before));
  }
}

INSTANTIATE_TEST_SUITE_P(ConstraintsPpd, ConstraintGreying, ::testing::ValuesIn(kCases),
                         panelkit::testing::CaseName{});

}  // namespace
}  // namespace vezel4::panels::testing
