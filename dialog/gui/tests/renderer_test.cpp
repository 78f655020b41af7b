// Toolkit views made from nib text, drawn by the renderer in a real window: the widget each view
// becomes and where, what it shows as the toolkit state changes, and that each click on a widget
// is the control's own user-input call (its action sent, its refusals kept).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cf/cf.h"
#include "gtk_test_support.h"
#include "gui/panel_renderer.h"
#include "text_offsets.h"
#include "toolkit/toolkit.h"

namespace vezel4::gui {
namespace {

using namespace testing;
using toolkit::NSButton;
using toolkit::NSMatrix;
using toolkit::NSPopUpButton;
using toolkit::NSTextField;

constexpr std::string_view kNib = R"nib(nib 1;
action = "TestAction:";
NSView @pdeView {
  frame = [0, 0, 400, 300];
  NSTextField @modeLabel { static = true; string = "Mode:"; textColor = "gray"; frame = [20, 263, 120, 17]; }
  NSPopUpButton @modePopUp { items = ["Normal", "Proof", "Secure"]; autoenablesItems = false; frame = [148, 259, 232, 26]; }
  NSButton @stapleCheckBox { title = "Staple"; frame = [20, 230, 200, 18]; }
  NSMatrix @userMatrix { rows = 2; columns = 1; cells = ["Public", "Private"]; selected = [0, 0]; frame = [20, 170, 200, 44]; }
  NSTextField @nameText { string = "abc"; frame = [20, 130, 200, 24]; }
  NSSecureTextField @passwordText { string = "pw"; frame = [20, 100, 200, 24]; }
  NSSecureTextField @shownSecret { static = true; string = "top"; frame = [240, 74, 100, 17]; }
  NSButton @goButton { type = "push"; title = "Go"; frame = [300, 20, 80, 26]; }
  NSButton @hiddenCheckBox { title = "Hidden"; hidden = true; frame = [20, 60, 200, 18]; }
  NSButton @offCheckBox { title = "Off"; enabled = false; frame = [20, 36, 200, 18]; }
  NSBox @group { title = "Group"; frame = [240, 100, 150, 120];
    NSButton @innerCheckBox { title = "Inner"; frame = [10, 10, 120, 18]; }
  }
}
)nib";

class RendererTest : public ::testing::Test {
 protected:
  template <class T = toolkit::NSView>
  T& view(std::string_view outlet) {
    return nib.view<T>(outlet);
  }
  GtkWidget* widget(std::string_view outlet) { return nib.widget(outlet); }
  // The radio buttons of the matrix, in row order.
  std::vector<GtkWidget*> radios() {
    std::vector<GtkWidget*> buttons;
    for (GtkWidget* child = gtk_widget_get_first_child(widget("userMatrix")); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      buttons.push_back(child);
    }
    return buttons;
  }

  RenderedNib nib{kNib, "TestAction:"};
  const std::shared_ptr<ActionRecorder>& owner = nib.owner;
  const std::unique_ptr<PanelRenderer>& renderer = nib.renderer;
};

TEST_F(RendererTest, EachViewBecomesItsWidgetAtItsNibFrame) {
  struct Expected {
    const char* outlet;
    GType type;
    graphene_rect_t frame;  // the nib frame turned to GTK's top-left origin (parent 300 high)
  };
  const Expected expected[] = {
      {"modeLabel", GTK_TYPE_LABEL, {{20, 20}, {120, 17}}},
      {"modePopUp", GTK_TYPE_DROP_DOWN, {{148, 15}, {232, 26}}},
      {"stapleCheckBox", GTK_TYPE_CHECK_BUTTON, {{20, 52}, {200, 18}}},
      {"userMatrix", GTK_TYPE_GRID, {{20, 86}, {200, 44}}},
      {"nameText", GTK_TYPE_ENTRY, {{20, 146}, {200, 24}}},
      {"passwordText", GTK_TYPE_PASSWORD_ENTRY, {{20, 176}, {200, 24}}},
      {"goButton", GTK_TYPE_BUTTON, {{300, 254}, {80, 26}}},
      {"offCheckBox", GTK_TYPE_CHECK_BUTTON, {{20, 246}, {200, 18}}},
      {"group", GTK_TYPE_FRAME, {{240, 80}, {150, 120}}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.outlet);
    GtkWidget* w = widget(e.outlet);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(w, e.type)) << G_OBJECT_TYPE_NAME(w);
    graphene_rect_t bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(w, renderer->widget(), &bounds));
    // Left edges and widths as the nib says; a widget GTK draws taller is centred on its frame.
    EXPECT_NEAR(bounds.origin.x, e.frame.origin.x, 0.5);
    EXPECT_NEAR(bounds.size.width, e.frame.size.width, 0.5);
    EXPECT_NEAR(bounds.origin.y + bounds.size.height / 2,
                e.frame.origin.y + e.frame.size.height / 2, 1.0);
  }
  // The box's subview is inside the box, at the bottom of its content.
  graphene_rect_t inner;
  ASSERT_TRUE(gtk_widget_compute_bounds(widget("innerCheckBox"), widget("group"), &inner));
  EXPECT_NEAR(inner.origin.x, 10, 3);
  EXPECT_GT(inner.origin.y, 60);
  // The top widget has the view's size.
  EXPECT_EQ(gtk_widget_get_width(renderer->widget()), 400);
  EXPECT_EQ(gtk_widget_get_height(renderer->widget()), 300);
}

TEST_F(RendererTest, WidgetsShowTheToolkitStateAndFollowItsChanges) {
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("modeLabel"))), "Mode:");
  EXPECT_EQ(labelColour(widget("modeLabel")), kGray);
  EXPECT_EQ(itemTitles(widget("modePopUp")),
            (std::vector<std::string>{"Normal", "Proof", "Secure"}));
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(widget("modePopUp"))), 0U);
  EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(widget("stapleCheckBox"))));
  EXPECT_TRUE(gtk_check_button_get_active(GTK_CHECK_BUTTON(radios().at(0))));
  EXPECT_STREQ(gtk_editable_get_text(textOf(widget("nameText"))), "abc");
  // A secure field shows its display string wherever it is drawn, never its text.
  EXPECT_STREQ(gtk_editable_get_text(textOf(widget("passwordText"))), "\u2022\u2022");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("shownSecret"))), "\u2022\u2022\u2022");
  EXPECT_FALSE(gtk_widget_get_visible(widget("hiddenCheckBox")));
  EXPECT_FALSE(gtk_widget_get_sensitive(widget("offCheckBox")));
  EXPECT_TRUE(gtk_widget_get_sensitive(widget("stapleCheckBox")));

  // The toolkit changes; the next synchronisation shows every change.
  view<NSTextField>("modeLabel").setStringValue(cf::str("Output:"));
  view<NSTextField>("modeLabel").setTextColor(toolkit::NSColor::blackColor());
  auto& popUp = view<NSPopUpButton>("modePopUp");
  popUp.addItemWithTitle(cf::str("Box"));
  popUp.itemAtIndex(1)->setEnabled(false);
  popUp.selectItemAtIndex(3);
  view<NSButton>("stapleCheckBox").setAllowsMixedState(true);
  view<NSButton>("stapleCheckBox").setState(toolkit::NSMixedState);
  auto& matrix = view<NSMatrix>("userMatrix");
  matrix.selectCellAtRow(1, 0);
  matrix.cellAtRow(0, 0)->setEnabled(false);
  view<NSTextField>("nameText").setStringValue(cf::str("xyz"));
  view("hiddenCheckBox").setHidden(false);
  view<NSButton>("offCheckBox").setEnabled(true);
  view("modePopUp").setHidden(true);
  renderer->synchronize();

  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("modeLabel"))), "Output:");
  EXPECT_EQ(labelColour(widget("modeLabel")), kBlack);
  EXPECT_EQ(itemTitles(widget("modePopUp")),
            (std::vector<std::string>{"Normal", "Proof", "Secure", "Box"}));
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(widget("modePopUp"))), 3U);
  EXPECT_FALSE(gtk_widget_get_visible(widget("modePopUp")));
  EXPECT_TRUE(gtk_check_button_get_inconsistent(GTK_CHECK_BUTTON(widget("stapleCheckBox"))));
  EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(radios().at(0))));
  EXPECT_TRUE(gtk_check_button_get_active(GTK_CHECK_BUTTON(radios().at(1))));
  EXPECT_FALSE(gtk_widget_get_sensitive(radios().at(0)));
  EXPECT_TRUE(gtk_widget_get_sensitive(radios().at(1)));
  EXPECT_STREQ(gtk_editable_get_text(textOf(widget("nameText"))), "xyz");
  EXPECT_TRUE(gtk_widget_get_visible(widget("hiddenCheckBox")));
  EXPECT_TRUE(gtk_widget_get_sensitive(widget("offCheckBox")));

  // No selection shows none.
  matrix.selectCellAtRow(-1, -1);
  view("modePopUp").setHidden(false);
  popUp.selectItemAtIndex(-1);
  renderer->synchronize();
  EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(radios().at(0))));
  EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(radios().at(1))));
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(widget("modePopUp"))),
            GTK_INVALID_LIST_POSITION);
}

TEST_F(RendererTest, TheListGreysTheDisabledItemsAndRefusesThem) {
  auto& popUp = view<NSPopUpButton>("modePopUp");
  popUp.itemAtIndex(2)->setEnabled(false);
  renderer->synchronize();
  EXPECT_EQ(listRows(widget("modePopUp")),
            (std::vector<ListRow>{{"Normal", true}, {"Proof", true}, {"Secure", false}}));
  EXPECT_TRUE(owner->actions.empty());

  // Picking the disabled item reaches the pop-up, which refuses it: the drop-down goes back.
  EXPECT_TRUE(pick(widget("modePopUp"), "Secure"));
  EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(widget("modePopUp"))), 0U);
  EXPECT_TRUE(owner->actions.empty());

  EXPECT_TRUE(pick(widget("modePopUp"), "Proof"));
  EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
  EXPECT_EQ(owner->actions, (std::vector<std::string>{"modePopUp"}));
  // The enabled flags came back with the update that picking runs (automatic enabling is off).
  EXPECT_FALSE(popUp.itemAtIndex(2)->isEnabled());
}

TEST_F(RendererTest, ClicksAreTheControlsOwnClicks) {
  // A check box: the button's click turns it on, then off, each time sending the action.
  GtkWidget* staple = widget("stapleCheckBox");
  g_signal_emit_by_name(staple, "activate");
  settle();
  EXPECT_EQ(view<NSButton>("stapleCheckBox").state(), toolkit::NSOnState);
  EXPECT_TRUE(gtk_check_button_get_active(GTK_CHECK_BUTTON(staple)));
  g_signal_emit_by_name(staple, "activate");
  settle();
  EXPECT_EQ(view<NSButton>("stapleCheckBox").state(), toolkit::NSOffState);

  // A disabled check box: the click is refused and the widget shows the state it has.
  g_signal_emit_by_name(widget("offCheckBox"), "activate");
  settle();
  EXPECT_EQ(view<NSButton>("offCheckBox").state(), toolkit::NSOffState);
  EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(widget("offCheckBox"))));

  // A radio button: the matrix selects the cell; a disabled cell refuses.
  auto& matrix = view<NSMatrix>("userMatrix");
  g_signal_emit_by_name(radios().at(1), "activate");
  settle();
  EXPECT_EQ(matrix.selectedRow(), 1);
  matrix.cellAtRow(0, 0)->setEnabled(false);
  renderer->synchronize();
  gtk_check_button_set_active(GTK_CHECK_BUTTON(radios().at(0)), TRUE);
  settle();
  EXPECT_EQ(matrix.selectedRow(), 1);
  EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(radios().at(0))));
  EXPECT_TRUE(gtk_check_button_get_active(GTK_CHECK_BUTTON(radios().at(1))));

  // A push button.
  g_signal_emit_by_name(widget("goButton"), "clicked");
  settle();

  EXPECT_EQ(owner->actions, (std::vector<std::string>{"stapleCheckBox", "stapleCheckBox",
                                                      "userMatrix", "goButton"}));
}

TEST_F(RendererTest, AHiddenControlTakesNoClick) {
  auto& staple = view<NSButton>("stapleCheckBox");
  staple.setHidden(true);
  renderer->synchronize();
  gtk_check_button_set_active(GTK_CHECK_BUTTON(widget("stapleCheckBox")), TRUE);
  settle();
  EXPECT_EQ(staple.state(), toolkit::NSOffState);
  EXPECT_FALSE(gtk_check_button_get_active(GTK_CHECK_BUTTON(widget("stapleCheckBox"))));
  EXPECT_TRUE(owner->actions.empty());
}

TEST_F(RendererTest, AnEventHandlerReplacesTheDefaultSynchronisation) {
  int events = 0;
  renderer->setEventHandler([&] { ++events; });
  g_signal_emit_by_name(widget("stapleCheckBox"), "activate");
  settle();
  EXPECT_EQ(events, 1);
  // Nothing synchronised the renderer: the label keeps what it showed.
  view<NSTextField>("modeLabel").setStringValue(cf::str("Changed"));
  g_signal_emit_by_name(widget("stapleCheckBox"), "activate");
  settle();
  EXPECT_EQ(events, 2);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("modeLabel"))), "Mode:");
  renderer->setEventHandler({});
  g_signal_emit_by_name(widget("stapleCheckBox"), "activate");
  settle();
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("modeLabel"))), "Changed");
}

// Caret positions between the entry (characters) and the field (UTF-16 units).
TEST(TextOffsets, CountCharactersAsTheEntryDoes) {
  struct Case {
    std::u16string text;
    long characters;
    std::vector<long> unitOfCharacter;  // for offsets 0 … characters + 1
  };
  const std::u16string lone{static_cast<char16_t>(0xD800)};
  const Case cases[] = {
      {u"", 0, {0, 0}},
      {u"ab", 2, {0, 1, 2, 2}},
      {u"a\U0002000Bb", 3, {0, 1, 3, 4, 4}},     // a surrogate pair is one character
      {u"a" + lone + u"b", 3, {0, 1, 2, 3, 3}},  // so is an unpaired surrogate
      {lone + u"\U0002000B", 2, {0, 1, 3, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(characterCount(c.text), c.characters);
    for (std::size_t offset = 0; offset < c.unitOfCharacter.size(); ++offset) {
      const long unit = c.unitOfCharacter[offset];
      EXPECT_EQ(unitIndexOfCharacter(c.text, static_cast<long>(offset)), unit);
      if (static_cast<long>(offset) <= c.characters) {
        EXPECT_EQ(characterOffsetOfUnit(c.text, unit), static_cast<long>(offset));
      }
    }
  }
  // An index inside a pair is the pair's character.
  EXPECT_EQ(characterOffsetOfUnit(u"a\U0002000Bb", 2), 1);

  // Ranges widened to whole characters: an end or a start inside a pair takes the whole pair.
  const std::u16string pair = u"a\U0002000Bb";  // units: a, high, low, b
  const std::pair<toolkit::NSRange, toolkit::NSRange> ranges[] = {
      {{0, 1}, {0, 1}}, {{1, 1}, {1, 2}}, {{2, 1}, {1, 2}},  {{2, 0}, {1, 0}},
      {{1, 2}, {1, 2}}, {{3, 5}, {3, 1}}, {{-1, 2}, {0, 1}},
  };
  for (const auto& [given, widened] : ranges) {
    EXPECT_EQ(wholeCharacters(pair, given), widened) << given.location << "+" << given.length;
  }
  EXPECT_EQ(wholeCharacters(lone + u"b", {0, 1}), (toolkit::NSRange{0, 1}));
}

}  // namespace
}  // namespace vezel4::gui
