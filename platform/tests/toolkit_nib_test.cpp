// Nib loading: objects, properties, outlets, registered classes, actions and failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "host/system.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace vezel4::toolkit {
namespace {

constexpr const char* kPanelNib = R"(nib 1;
// The test panel.
action = "PanelAction:";

NSView @pdeView {
  frame = [0, 0, 400, 300];
  NSTextField @titleStaticText { static = true; string = "Mode:"; textColor = "gray"; }
  NSPopUpButton @modePopUp { items = ["Normal", "Secure"]; autoenablesItems = false; }
  NSBox {
    title = "Account";
    NSButton @trackCheckBox { title = "Account track"; state = 1; allowsMixedState = true; }
    NSMatrix @userRadioButton { cells = ["Public", "Private"]; rows = 2; columns = 1;
                                selected = [1, 0]; }
    TestField @nameEditText { string = "caf\u00e9"; }
    NSSecureTextField @passwordEditText { hidden = true; tag = 7; }
    NSButton @noActionButton { type = "push"; action = ""; }
  }
  NSTextField { identifier = "unnamed"; enabled = false; }
}
)";

// Adds no behaviour. It is a distinct type outside the toolkit's own classes, so a nib can create
// it only through a ClassFactory.
class TestField final : public NSTextField {};

// A nib owner with outlets of every kind and an action method.
class Owner final : public NSObject {
 public:
  bool setOutlet(std::string_view name, const NSObjectRef& object) override {
    return connectOutlet(
        name, object, outlet("pdeView", pdeView), outlet("titleStaticText", titleStaticText),
        outlet("modePopUp", modePopUp), outlet("trackCheckBox", trackCheckBox),
        outlet("userRadioButton", userRadioButton), outlet("nameEditText", nameEditText),
        outlet("passwordEditText", passwordEditText), outlet("noActionButton", noActionButton),
        outlet("missingFromNib", missingFromNib));
  }
  bool respondsToSelector(std::string_view selector) const override {
    return selector == "PanelAction:";
  }
  bool performSelector(std::string_view selector, NSObject* sender) override {
    if (selector != "PanelAction:") return false;
    senders.push_back(sender);
    return true;
  }

  // The one owning outlet: it keeps the top-level view, and through it the subviews, alive after
  // loading. The raw pointers below borrow from that tree and must not be used once it is gone.
  std::shared_ptr<NSView> pdeView;
  NSTextField* titleStaticText = nullptr;
  NSPopUpButton* modePopUp = nullptr;
  NSButton* trackCheckBox = nullptr;
  NSMatrix* userRadioButton = nullptr;
  TestField* nameEditText = nullptr;
  NSSecureTextField* passwordEditText = nullptr;
  NSButton* noActionButton = nullptr;
  // kPanelNib has no object with this name, so the initial null must survive a load.
  NSPopUpButton* missingFromNib = nullptr;
  std::vector<NSObject*> senders;
};

// Null for any other name tells the loader that the class is unknown, which is how the NSSlider
// case below fails.
ClassFactory testClasses() {
  return [](std::string_view name) -> NSObjectRef {
    if (name == "TestField") return std::make_shared<TestField>();
    return nullptr;
  };
}

TEST(NibLoading, CreatesTheViewsWithTheirPropertiesAndConnectsTheOutlets) {
  auto owner = std::make_shared<Owner>();
  ASSERT_TRUE(loadNib(kPanelNib, *owner, testClasses(), "Panel"));
  ASSERT_NE(owner->pdeView, nullptr);
  EXPECT_EQ(owner->pdeView->frame(), (NSRect{0, 0, 400, 300}));
  ASSERT_NE(owner->titleStaticText, nullptr);
  // The nib sets static = true, the shorthand for not editable.
  EXPECT_FALSE(owner->titleStaticText->isEditable());
  EXPECT_EQ(owner->titleStaticText->stringValue()->utf8(), "Mode:");
  EXPECT_EQ(owner->titleStaticText->textColor(), NSColor::grayColor());
  ASSERT_NE(owner->modePopUp, nullptr);
  EXPECT_EQ(owner->modePopUp->numberOfItems(), 2);
  EXPECT_FALSE(owner->modePopUp->autoenablesItems());
  ASSERT_NE(owner->trackCheckBox, nullptr);
  EXPECT_EQ(owner->trackCheckBox->state(), NSOnState);
  EXPECT_TRUE(owner->trackCheckBox->allowsMixedState());
  ASSERT_NE(owner->userRadioButton, nullptr);
  EXPECT_EQ(owner->userRadioButton->numberOfRows(), 2);
  // Rows count from 0, so row 1 is the second cell, "Private".
  EXPECT_EQ(owner->userRadioButton->selectedRow(), 1);
  EXPECT_EQ(owner->userRadioButton->cells()[0]->title()->utf8(), "Public");
  ASSERT_NE(owner->nameEditText, nullptr);  // a class the factory made
  // U+00E9 takes two bytes in UTF-8, C3 A9.
  EXPECT_EQ(owner->nameEditText->stringValue()->utf8(), "caf\xC3\xA9");
  ASSERT_NE(owner->passwordEditText, nullptr);
  EXPECT_TRUE(owner->passwordEditText->isHidden());
  EXPECT_EQ(owner->passwordEditText->tag(), 7);
  EXPECT_EQ(owner->missingFromNib, nullptr);  // outlets the nib does not name stay null
  // Views are found by outlet name, or by an identifier of their own.
  EXPECT_EQ(owner->pdeView->viewWithIdentifier("modePopUp"), owner->modePopUp);
  // This field has no outlet, so its explicit identifier is the only way to reach it. The cast
  // gives null both for a missing view and for one of another class.
  auto* unnamed = dynamic_cast<NSTextField*>(owner->pdeView->viewWithIdentifier("unnamed"));
  ASSERT_NE(unnamed, nullptr);
  EXPECT_FALSE(unnamed->isEnabled());
}

TEST(NibLoading, WiresEveryControlsActionToTheOwner) {
  auto owner = std::make_shared<Owner>();
  ASSERT_TRUE(loadNib(kPanelNib, *owner, testClasses(), "Panel"));
  ASSERT_TRUE(owner->trackCheckBox != nullptr && owner->modePopUp != nullptr &&
              owner->userRadioButton != nullptr && owner->noActionButton != nullptr);
  EXPECT_TRUE(owner->trackCheckBox->performClick());
  EXPECT_TRUE(owner->modePopUp->userSelectItemAtIndex(1));
  EXPECT_TRUE(owner->userRadioButton->userSelectCellAtRow(0, 0));
  EXPECT_TRUE(owner->noActionButton->performClick());  // its action was removed
  EXPECT_EQ(owner->senders, (std::vector<NSObject*>{owner->trackCheckBox, owner->modePopUp,
                                                    owner->userRadioButton}));
  EXPECT_EQ(owner->trackCheckBox->action(), "PanelAction:");
  EXPECT_EQ(owner->trackCheckBox->target(), owner);
}

TEST(NibLoading, KeepsOnlyWhatTheOwnerTakes) {
  auto owner = std::make_shared<Owner>();
  std::weak_ptr<NSView> view;
  {
    // An owner without outlets takes nothing: every object goes away after loading.
    auto bare = std::make_shared<NSObject>();
    const toolkit::ScopedLogCapture log;
    ASSERT_TRUE(loadNib("nib 1; NSView @pdeView { }", *bare, {}, "Bare"));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"nib Bare: the owner takes no outlet pdeView"}));
  }
  const toolkit::ScopedLogCapture log;
  ASSERT_TRUE(loadNib("nib 1; NSView @pdeView { } NSView @other { }", *owner, {}, "Two"));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"nib Two: the owner takes no outlet other"}));
  view = owner->pdeView;
  owner.reset();
  EXPECT_TRUE(view.expired());
}

TEST(NibLoading, AnOutletOfTheWrongClassStaysNull) {
  auto owner = std::make_shared<Owner>();
  const toolkit::ScopedLogCapture log;
  ASSERT_TRUE(loadNib("nib 1; NSButton @modePopUp { }", *owner, {}, "Wrong"));
  EXPECT_EQ(owner->modePopUp, nullptr);
  EXPECT_EQ(log.lines().size(), 1U);
}

struct BadNibCase {
  const char* name;
  const char* text;
  // The complete line, including the "nib Bad: " prefix that comes from the name the test passes
  // to loadNib.
  const char* logLine;
};

class NibFailures : public testing::TestWithParam<BadNibCase> {};

TEST_P(NibFailures, ConnectNothingAndLogWhereTheyAre) {
  auto owner = std::make_shared<Owner>();
  const toolkit::ScopedLogCapture log;
  EXPECT_FALSE(loadNib(GetParam().text, *owner, testClasses(), "Bad"));
  EXPECT_EQ(owner->pdeView, nullptr);
  EXPECT_EQ(owner->modePopUp, nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{GetParam().logLine}));
}

INSTANTIATE_TEST_SUITE_P(
    All, NibFailures,
    testing::Values(
        BadNibCase{"noHeader", "NSView @pdeView { }",
                   "nib Bad: line 1: a nib starts with \"nib 1;\""},
        BadNibCase{"version", "nib 2;", "nib Bad: line 1: unsupported nib version 2"},
        BadNibCase{"unknownClass", "nib 1;\nNSView @pdeView {\n  NSSlider { }\n}",
                   "nib Bad: line 3: unknown class NSSlider"},
        BadNibCase{"unknownProperty",
                   "nib 1; NSView @pdeView { NSPopUpButton @modePopUp { title = \"x\"; } }",
                   "nib Bad: line 1: unknown property title"},
        BadNibCase{"wrongValue", "nib 1; NSView @pdeView { hidden = 1; }",
                   "nib Bad: line 1: hidden needs true or false"},
        BadNibCase{"tooManyCells",
                   "nib 1; NSMatrix @m { rows = 1; columns = 1; cells = [\"a\", \"b\"]; }",
                   "nib Bad: line 1: more titles than cells"},
        BadNibCase{"selectedOutside",
                   "nib 1; NSMatrix @m { rows = 1; columns = 1; selected = [1, 0]; }",
                   "nib Bad: line 1: selected names no cell"},
        BadNibCase{"missingSemicolon", "nib 1; NSView @pdeView { hidden = true }",
                   "nib Bad: line 1: expected ';' but found '}'"},
        BadNibCase{"unterminatedString", "nib 1; NSView @pdeView { identifier = \"x; }",
                   "nib Bad: line 1: unterminated string"},
        BadNibCase{"lineBreakInString", "nib 1; NSView @v { identifier = \"x\n\"; }",
                   "nib Bad: line 1: line break inside a string"},
        BadNibCase{"unterminatedObject", "nib 1; NSView @pdeView {",
                   "nib Bad: line 1: unterminated object"}),
    testing_support::CaseName{});

TEST(NibLoading, NeedsAnOwnerHeldByASharedPointer) {
  Owner owner;
  const toolkit::ScopedLogCapture log;
  EXPECT_FALSE(loadNib("nib 1; NSView @pdeView { }", owner, {}, "Stack"));
  EXPECT_EQ(owner.pdeView, nullptr);
  EXPECT_EQ(log.lines().size(), 1U);
}

TEST(NibLoading, RefusesAFactoryObjectThatIsNoView) {
  auto owner = std::make_shared<Owner>();
  const toolkit::ScopedLogCapture log;
  const ClassFactory factory = [](std::string_view) { return std::make_shared<NSObject>(); };
  EXPECT_FALSE(loadNib("nib 1; Thing @pdeView { }", *owner, factory, "Bad"));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"nib Bad: line 1: Thing is not a view"}));
}

TEST(NibLoading, ReadsNibFiles) {
  auto owner = std::make_shared<Owner>();
  const toolkit::ScopedLogCapture log;
  EXPECT_FALSE(loadNibFile("/nonexistent/Panel.nib", *owner, {}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"nib /nonexistent/Panel.nib: cannot be read"}));
}

}  // namespace
}  // namespace vezel4::toolkit
