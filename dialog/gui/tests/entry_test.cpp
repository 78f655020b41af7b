// The Security page's text fields (their real classes, tied to a panel table as the panel ties
// them) drawn as entries and typed into as a person types: keystrokes through the X server,
// pastes through the clipboard, Backspace and Delete, Return. What the field holds is what the
// entry shows, and the entry never shows a change the field refused or characters it removed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cf/cf.h"
#include "gtk_test_support.h"
#include "gui/panel_renderer.h"
#include "host/bundle_entry.h"
#include "panelkit/control_table.h"
#include "security/text_field.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace vezel4::gui {
namespace {

using namespace testing;
using security::testing::kBoxNumber;
using security::testing::kSectionName;
using security::testing::kSecureKey;
using OVTextField = security::OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650;
using OVSecureTextField = security::OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650;

constexpr std::string_view kNib = R"nib(nib 1;
action = "SecurityAction:";
NSView @pdeView {
  frame = [0, 0, 320, 150];
  OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 @boxNumberEditText { frame = [20, 110, 280, 24]; }
  OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 @sectionNameEditText { frame = [20, 78, 280, 24]; }
  OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 @securePasswordEditText { frame = [20, 46, 280, 24]; }
  NSButton @otherCheckBox { title = "Other"; frame = [20, 14, 200, 18]; }
}
)nib";

struct Field {
  const char* outlet;
  const char* key;
};
constexpr Field kFields[] = {{"boxNumberEditText", kBoxNumber},
                             {"sectionNameEditText", kSectionName},
                             {"securePasswordEditText", kSecureKey}};

// The three fields in a window, tied to their panel-table rows as the Security panel ties them.
class EntryTest : public ::testing::Test {
 protected:
  EntryTest() {
    std::vector<panelkit::PanelTableRow> rows;
    for (const Field& f : kFields) {
      rows.push_back({&field(f.outlet), panelkit::kPanelKindEditText, f.key, cf::str(f.outlet),
                      cf::str(""), false});
    }
    table = panelkit::PanelTable{std::move(rows)};
    security::OVTextFieldSetup(&table);
  }
  // Editing ends while the fields' rows still exist (ending it writes to the row).
  ~EntryTest() override { toolkit::NSText::fieldEditor().endEditing(); }

  toolkit::NSTextField& field(std::string_view outlet) {
    return nib.view<toolkit::NSTextField>(outlet);
  }
  GtkWidget* entry(std::string_view outlet) { return nib.widget(outlet); }
  std::string fieldText(std::string_view outlet) { return field(outlet).stringValue()->utf8(); }
  std::string entryText(std::string_view outlet) {
    return gtk_editable_get_text(textOf(entry(outlet)));
  }
  int entryCaret(std::string_view outlet) {
    return gtk_editable_get_position(textOf(entry(outlet)));
  }
  std::string rowValue(std::string_view outlet) {
    for (const auto& row : table.rows()) {
      if (row.control == &field(outlet)) return row.value != nullptr ? row.value->utf8() : "(null)";
    }
    return "(no row)";
  }
  // Gives the entry the keyboard focus with the caret at `caret` (GTK selects the whole text on
  // focus; a click at a place does not).
  void focus(std::string_view outlet, int caret) {
    gtk_widget_grab_focus(entry(outlet));
    gtk_editable_set_position(textOf(entry(outlet)), caret);
    settle();
  }
  // Shows `text` in the field as the panel's refresh does (text, row value, last accepted text).
  void show(std::string_view outlet, const char* text) {
    field(outlet).setStringValue(cf::str(text));
    for (auto& row : table.rows()) {
      if (row.control == &field(outlet)) row.value = cf::str(text);
    }
    dynamic_cast<security::EditTextField&>(field(outlet)).setOldValue(cf::str(text).get());
    renderer->synchronize();
  }

  RenderedNib nib{kNib, "SecurityAction:", [](std::string_view className) {
                    return host::createObjectOfClass<OVTextField, OVSecureTextField>(className);
                  }};
  panelkit::PanelTable table;
  const std::unique_ptr<PanelRenderer>& renderer = nib.renderer;
};

TEST_F(EntryTest, APasteIntoTheBoxNumberShowsOnlyTheDigitsItKeeps) {
  struct Case {
    const char* initial;
    int caret;
    const char* pasted;
    const char* text;  // the field's, the entry's and the row's text afterwards
    int shownCaret;
  };
  const Case cases[] = {
      {"", 0, "12a4", "124", 3},    // the caret after the 4
      {"99", 1, "1a2", "9129", 3},  // back by the removed letter, before the last 9
      {"12", 2, "abc", "12", 2},    // nothing left to insert
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string{c.initial} + " + " + c.pasted);
    show("boxNumberEditText", c.initial);
    focus("boxNumberEditText", c.caret);
    const ShownTexts shown(entry("boxNumberEditText"));
    paste(entry("boxNumberEditText"), c.pasted);
    EXPECT_EQ(fieldText("boxNumberEditText"), c.text);
    EXPECT_EQ(entryText("boxNumberEditText"), c.text);
    EXPECT_EQ(rowValue("boxNumberEditText"), c.text);
    EXPECT_EQ(entryCaret("boxNumberEditText"), c.shownCaret);
    const toolkit::NSText* editor = field("boxNumberEditText").currentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedRange(), (toolkit::NSRange{c.shownCaret, 0}));
    // The entry went straight to the field's result: the pasted text never showed.
    const std::vector<std::string> expected = std::string{c.text} == c.initial
                                                  ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.text};
    EXPECT_EQ(shown.texts(), expected);
  }
}

TEST_F(EntryTest, TheNinthCharacterOfTheAccountNameIsNeverShown) {
  focus("sectionNameEditText", 0);
  const ShownTexts shown(entry("sectionNameEditText"));
  const Keyboard keyboard(nib.window->window());
  keyboard.type("abcdefghi");
  EXPECT_EQ(fieldText("sectionNameEditText"), "abcdefgh");
  EXPECT_EQ(entryText("sectionNameEditText"), "abcdefgh");
  EXPECT_EQ(entryCaret("sectionNameEditText"), 8);
  EXPECT_EQ(shown.texts(), (std::vector<std::string>{"a", "ab", "abc", "abcd", "abcde", "abcdef",
                                                     "abcdefg", "abcdefgh"}));
  // In the middle too: the caret stays where the refused key was typed.
  gtk_editable_set_position(textOf(entry("sectionNameEditText")), 3);
  keyboard.type("z");
  EXPECT_EQ(entryText("sectionNameEditText"), "abcdefgh");
  EXPECT_EQ(entryCaret("sectionNameEditText"), 3);
  EXPECT_EQ(shown.texts().size(), 8U);
}

TEST_F(EntryTest, TypingOrPastingOverASelectionIsOneChange) {
  show("sectionNameEditText", "abcdefgh");
  focus("sectionNameEditText", 0);
  GtkEditable* text = textOf(entry("sectionNameEditText"));

  // A paste that would make nine characters is refused whole: the selected "h" stays.
  {
    const ShownTexts shown(entry("sectionNameEditText"));
    gtk_editable_select_region(text, 7, 8);
    paste(entry("sectionNameEditText"), "xy");
    EXPECT_EQ(fieldText("sectionNameEditText"), "abcdefgh");
    EXPECT_EQ(entryText("sectionNameEditText"), "abcdefgh");
    EXPECT_TRUE(shown.texts().empty()) << shown.texts().front();
  }
  // A key typed over "cd": the text goes from the old straight to the new.
  {
    const ShownTexts shown(entry("sectionNameEditText"));
    gtk_editable_select_region(text, 2, 4);
    settle();
    Keyboard(nib.window->window()).type("z");
    EXPECT_EQ(fieldText("sectionNameEditText"), "abzefgh");
    EXPECT_EQ(entryCaret("sectionNameEditText"), 3);
    EXPECT_EQ(shown.texts(), (std::vector<std::string>{"abzefgh"}));
  }
}

TEST_F(EntryTest, DeletionsGoThroughTheFieldEditor) {
  show("boxNumberEditText", "1234");
  focus("boxNumberEditText", 4);
  const Keyboard keyboard(nib.window->window());
  keyboard.press("BackSpace");
  EXPECT_EQ(fieldText("boxNumberEditText"), "123");
  EXPECT_EQ(rowValue("boxNumberEditText"), "123");
  keyboard.press("Home");
  keyboard.press("Delete");
  EXPECT_EQ(fieldText("boxNumberEditText"), "23");
  EXPECT_EQ(entryCaret("boxNumberEditText"), 0);
  // Deleting a selection with nothing typed after it.
  gtk_editable_select_region(textOf(entry("boxNumberEditText")), 0, 2);
  keyboard.press("Delete");
  EXPECT_EQ(fieldText("boxNumberEditText"), "");
  EXPECT_EQ(entryText("boxNumberEditText"), "");
  EXPECT_EQ(rowValue("boxNumberEditText"), "");
}

TEST_F(EntryTest, ReturnEndsEditingAndSendsTheAction) {
  focus("boxNumberEditText", 0);
  const Keyboard keyboard(nib.window->window());
  keyboard.type("42");
  ASSERT_NE(field("boxNumberEditText").currentEditor(), nullptr);
  keyboard.press("Return");
  EXPECT_EQ(field("boxNumberEditText").currentEditor(), nullptr);
  EXPECT_EQ(nib.owner->actions, (std::vector<std::string>{"boxNumberEditText"}));
  EXPECT_EQ(rowValue("boxNumberEditText"), "42");
  // Typing again starts another session.
  keyboard.type("7");
  EXPECT_EQ(fieldText("boxNumberEditText"), "427");
  // Leaving the field ends its editing without an action.
  gtk_widget_grab_focus(nib.widget("otherCheckBox"));
  settle();
  EXPECT_EQ(field("boxNumberEditText").currentEditor(), nullptr);
  EXPECT_EQ(fieldText("boxNumberEditText"), "427");
  EXPECT_EQ(nib.owner->actions.size(), 1U);
}

TEST_F(EntryTest, ThePasswordEntryNeverHoldsThePassword) {
  // What the entry may hold: the field's display string, one bullet per UTF-16 unit.
  const auto bullets = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "\u2022";
    return text;
  };
  focus("securePasswordEditText", 0);
  const Keyboard keyboard(nib.window->window());
  {
    const ShownTexts shown(entry("securePasswordEditText"));
    keyboard.type("secret123");  // nine: the last one is refused (8 wide)
    EXPECT_EQ(fieldText("securePasswordEditText"), "secret12");
    EXPECT_EQ(entryText("securePasswordEditText"), bullets(8));
    ASSERT_EQ(shown.texts().size(), 8U);
    for (std::size_t i = 0; i < shown.texts().size(); ++i) {
      EXPECT_EQ(shown.texts()[i], bullets(i + 1));
    }
  }
  EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(entry("securePasswordEditText"), GTK_TYPE_PASSWORD_ENTRY));
  // Set by the panel (a restore): the entry gets bullets, not the text.
  show("securePasswordEditText", "pw");
  EXPECT_EQ(entryText("securePasswordEditText"), bullets(2));
  // A character outside the BMP is two units, two bullets; Backspace after it removes all of
  // it, never half a surrogate pair.
  show("securePasswordEditText", "p\U0001F511");
  EXPECT_EQ(entryText("securePasswordEditText"), bullets(3));
  focus("securePasswordEditText", 3);
  keyboard.press("BackSpace");
  EXPECT_EQ(fieldText("securePasswordEditText"), "p");
  EXPECT_EQ(entryText("securePasswordEditText"), bullets(1));
  EXPECT_EQ(entryCaret("securePasswordEditText"), 1);
}

TEST_F(EntryTest, AFieldThatTakesNoInputKeepsItsText) {
  show("boxNumberEditText", "12");
  field("boxNumberEditText").setEnabled(false);
  renderer->synchronize();
  EXPECT_FALSE(gtk_widget_get_sensitive(entry("boxNumberEditText")));
  int position = 2;
  gtk_editable_insert_text(textOf(entry("boxNumberEditText")), "3", -1, &position);
  settle();
  EXPECT_EQ(fieldText("boxNumberEditText"), "12");
  EXPECT_EQ(entryText("boxNumberEditText"), "12");
}

}  // namespace
}  // namespace vezel4::gui
