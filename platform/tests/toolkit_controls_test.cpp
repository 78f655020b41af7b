// Controls: pop-up buttons and menu items, check boxes, radio matrices, text fields with the field
// editor, static text, enabled and hidden state, target and action, alerts.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "host/system.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace vezel4::toolkit {
namespace {

using cf::str;

// Records the actions it receives.
class ActionRecorder final : public NSObject {
 public:
  // Has to agree with performSelector about which selector is handled.
  bool respondsToSelector(std::string_view selector) const override {
    return selector == "Action:";
  }
  // An unknown selector is refused and leaves no record, so the length of the list equals the
  // number of actions delivered.
  bool performSelector(std::string_view selector, NSObject* sender) override {
    if (selector != "Action:") return false;
    senders.push_back(sender);
    return true;
  }
  // Plain pointers that own nothing; the tests compare them by address or count them.
  std::vector<NSObject*> senders;
};

// Makes a control whose action the recorder understands. The control doesn't keep its target
// alive, so the caller must hold the recorder for as long as actions are expected.
template <class T>
std::shared_ptr<T> wired(const std::shared_ptr<ActionRecorder>& target) {
  auto control = std::make_shared<T>();
  control->setTarget(target);
  control->setAction("Action:");
  return control;
}

// Reads the titles in display order. The index stays below the item count, so itemAtIndex yields
// an item each time.
std::vector<std::string> titles(const NSPopUpButton& popUp) {
  std::vector<std::string> out;
  for (long i = 0; i < popUp.numberOfItems(); ++i)
    out.push_back(popUp.itemAtIndex(i)->title()->utf8());
  return out;
}

// Pop-up buttons

TEST(PopUpButton, KeepsInsertionOrderAndARepeatedTitleReplacesTheEarlierItemButNotInItsMenu) {
  NSPopUpButton popUp;
  // The second "Secure" removes the first and goes to the end, which turns Normal, Secure, Store
  // into Normal, Store, Secure.
  for (const char* t : {"Normal", "Secure", "Store", "Secure"}) popUp.addItemWithTitle(str(t));
  EXPECT_EQ(titles(popUp), (std::vector<std::string>{"Normal", "Store", "Secure"}));
  EXPECT_EQ(popUp.numberOfItems(), 3);
  EXPECT_EQ(popUp.indexOfItemWithTitle(*str("Store")), 1);
  // Titles are matched with regard to case, and -1 means not found.
  EXPECT_EQ(popUp.indexOfItemWithTitle(*str("store")), -1);
  popUp.removeAllItems();
  EXPECT_EQ(popUp.numberOfItems(), 0);
  EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
  // The menu keeps an item of a title it already has; the first item it gets is selected.
  for (const char* t : {"Thick", "Thick", ""}) popUp.menu()->addItemWithTitle(str(t));
  // A null title is taken as an empty one, which is the fourth entry below.
  popUp.menu()->addItemWithTitle(nullptr);
  EXPECT_EQ(titles(popUp), (std::vector<std::string>{"Thick", "Thick", "", ""}));
  EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
}

TEST(PopUpButton, SelectsByIndexAndAnswersMinusOneForNoSelection) {
  NSPopUpButton popUp;
  EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
  EXPECT_EQ(popUp.titleOfSelectedItem(), nullptr);
  popUp.addItemWithTitle(str("A4"));
  popUp.addItemWithTitle(str("Letter"));
  EXPECT_EQ(popUp.indexOfSelectedItem(), 0);  // the first item added is selected
  popUp.selectItemAtIndex(1);
  EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
  EXPECT_EQ(popUp.titleOfSelectedItem()->utf8(), "Letter");
  // The integer value of a pop-up is the index of its selection.
  EXPECT_EQ(popUp.intValue(), 1);
  // An index of -1 clears the selection. The 5 that follows has no item, and the pop-up still
  // reports none.
  popUp.selectItemAtIndex(-1);
  EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
  popUp.selectItemAtIndex(5);
  EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
  // With two items, 2 is the first index past the end. Such positions give null, so callers must
  // check before using the item.
  EXPECT_EQ(popUp.itemAtIndex(2), nullptr);
  EXPECT_EQ(popUp.itemAtIndex(-1), nullptr);
}

TEST(PopUpButton, RemovingTheSelectedItemSelectsTheFirstRemaining) {
  NSPopUpButton popUp;
  for (const char* t : {"a", "b", "c"}) popUp.addItemWithTitle(str(t));
  popUp.selectItemAtIndex(2);
  // The selection belongs to the item, not to the index: "c" moves from 2 to 1 and stays selected.
  popUp.removeItemAtIndex(0);  // not the selected one
  EXPECT_EQ(popUp.titleOfSelectedItem()->utf8(), "c");
  // Now "c" itself goes, and of "a" being gone already, "b" is the first item left.
  popUp.removeItemAtIndex(1);
  EXPECT_EQ(popUp.titleOfSelectedItem()->utf8(), "b");
  // Nothing is left to select, so the index drops to -1.
  popUp.menu()->removeItemAtIndex(0);  // through the menu as well
  EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
}

TEST(PopUpButton, FindsItemsByRepresentedObjectValueAndGivesTheSameObjectBack) {
  NSPopUpButton popUp;
  popUp.addItemWithTitle(str("Secure print"));
  popUp.addItemWithTitle(str("Store in box"));
  const auto secure = str("secure");
  popUp.itemAtIndex(0)->setRepresentedObject(secure);
  popUp.menu()->itemAtIndex(1)->setRepresentedObject(str("store"));
  // The item returns the very object it was given, so identity is checked here, while the search
  // below compares by value.
  EXPECT_EQ(popUp.itemAtIndex(0)->representedObject(), secure.get());
  EXPECT_EQ(popUp.indexOfItemWithRepresentedObject(str("store").get()), 1);  // equal, not same
  EXPECT_EQ(popUp.indexOfItemWithRepresentedObject(str("proof").get()), -1);
  // Null matches no item and is answered like a value that isn't there.
  EXPECT_EQ(popUp.indexOfItemWithRepresentedObject(nullptr), -1);
}

struct AutoenableCase {
  const char* name;
  bool autoenables;
  // Also the expected answer to the user's pick, as a disabled item refuses it.
  bool enabledAfterUpdate;
};

class PopUpItemEnabling : public testing::TestWithParam<AutoenableCase> {};

// With automatic enabling, a state set by hand lasts until the pop-up is opened, when it is worked
// out anew. Code that wants an item to stay disabled has to turn automatic enabling off first.
TEST_P(PopUpItemEnabling, LastsUntilTheNextUpdateOnlyWithAutomaticEnabling) {
  auto target = std::make_shared<ActionRecorder>();
  auto popUp = wired<NSPopUpButton>(target);
  popUp->setAutoenablesItems(GetParam().autoenables);
  popUp->addItemWithTitle(str("a"));
  popUp->addItemWithTitle(str("b"));
  popUp->itemAtIndex(1)->setEnabled(false);
  // Directly after the call both cases read as disabled; they part at the user's pick.
  EXPECT_FALSE(popUp->itemAtIndex(1)->isEnabled());
  // The user opens the pop-up and picks item 1.
  EXPECT_EQ(popUp->userSelectItemAtIndex(1), GetParam().enabledAfterUpdate);
  EXPECT_EQ(popUp->itemAtIndex(1)->isEnabled(), GetParam().enabledAfterUpdate);
  // A refused pick leaves the selection on item 0, which was selected when it was added, and sends
  // no action.
  EXPECT_EQ(popUp->indexOfSelectedItem(), GetParam().enabledAfterUpdate ? 1 : 0);
  EXPECT_EQ(target->senders.size(), GetParam().enabledAfterUpdate ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(All, PopUpItemEnabling,
                         testing::Values(AutoenableCase{"automatic", true, true},
                                         AutoenableCase{"manual", false, false}),
                         testing_support::CaseName{});

TEST(PopUpButton, ADisabledItemCanStillBeSelectedByProgram) {
  NSPopUpButton popUp;
  popUp.setAutoenablesItems(false);
  popUp.addItemWithTitle(str("a"));
  popUp.addItemWithTitle(str("b"));
  popUp.itemAtIndex(1)->setEnabled(false);
  // Selection by program doesn't look at the enabled state, unlike userSelectItemAtIndex, which
  // refuses a disabled item.
  popUp.selectItemAtIndex(1);
  EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
}

// Check boxes

struct StateCase {
  const char* name;
  bool allowsMixed;
  // The value handed to the setter; the next field is what the box then reports.
  int set;
  int state;
};

class CheckBoxState : public testing::TestWithParam<StateCase> {};

// Runs each case through setState and through setIntValue, which have to apply the same rule.
TEST_P(CheckBoxState, IsOneZeroOrMinusOneAndIntValueEqualsIt) {
  const auto& c = GetParam();
  NSButton box;
  // Comes before the state is set, because -1 turns into on while mixed is not allowed.
  box.setAllowsMixedState(c.allowsMixed);
  box.setState(c.set);
  EXPECT_EQ(box.state(), c.state);
  EXPECT_EQ(box.intValue(), c.state);
  NSButton viaInt;
  viaInt.setAllowsMixedState(c.allowsMixed);
  viaInt.setIntValue(c.set);
  EXPECT_EQ(viaInt.state(), c.state);
}

// Without the mixed state, a value other than zero means on: both -1 and 7 end as NSOnState. With
// it, -1 is kept.
INSTANTIATE_TEST_SUITE_P(All, CheckBoxState,
                         testing::Values(StateCase{"on", false, 1, NSOnState},
                                         StateCase{"off", false, 0, NSOffState},
                                         StateCase{"mixed", true, -1, NSMixedState},
                                         StateCase{"mixedNotAllowedIsOn", false, -1, NSOnState},
                                         StateCase{"anyPositiveIsOn", false, 7, NSOnState}),
                         testing_support::CaseName{});

TEST(CheckBox, AClickTogglesAndSendsTheActionOnlyWhenItTakesInput) {
  auto target = std::make_shared<ActionRecorder>();
  auto box = wired<NSButton>(target);
  box->setTitle(str("User authentication"));
  EXPECT_EQ(box->title()->utf8(), "User authentication");
  // The first click goes from off to on, the second back to off, and each sends one action.
  EXPECT_TRUE(box->performClick());
  EXPECT_EQ(box->state(), NSOnState);
  EXPECT_TRUE(box->performClick());
  EXPECT_EQ(box->state(), NSOffState);
  ASSERT_EQ(target->senders.size(), 2U);
  EXPECT_EQ(target->senders[0], box.get());
  // Disabled and hidden are tested one at a time, each enough to refuse the click. The state and
  // the count of two actions stay as they were.
  box->setEnabled(false);
  EXPECT_FALSE(box->performClick());
  box->setEnabled(true);
  box->setHidden(true);
  EXPECT_FALSE(box->performClick());
  EXPECT_EQ(box->state(), NSOffState);
  EXPECT_EQ(target->senders.size(), 2U);
  // Shown again first, or the click below would be refused as well.
  box->setHidden(false);
  box->setAllowsMixedState(true);
  box->setState(NSMixedState);
  // A click on a mixed box leads to on, not to off.
  EXPECT_TRUE(box->performClick());
  EXPECT_EQ(box->state(), NSOnState);
}

// Radio matrices

TEST(Matrix, SelectingOneCellDeselectsTheOthers) {
  NSMatrix matrix;
  // Rows come first, then columns. A fresh matrix has no selection and reports -1 for both.
  matrix.renewRows(2, 1);
  EXPECT_EQ(matrix.numberOfRows(), 2);
  EXPECT_EQ(matrix.numberOfColumns(), 1);
  EXPECT_EQ(matrix.selectedRow(), -1);
  EXPECT_EQ(matrix.selectedColumn(), -1);
  // The list refers to the matrix's own cells, so titles set through it show up in cellAtRow. In
  // this single column, the index equals the row.
  const auto cells = matrix.cells();
  ASSERT_EQ(cells.size(), 2U);
  cells[0]->setTitle(str("Public user"));
  cells[1]->setTitle(str("Private user"));
  EXPECT_EQ(matrix.cellAtRow(1, 0)->title()->utf8(), "Private user");
  // Selected first so that the next call has a cell to turn off.
  matrix.selectCellAtRow(0, 0);
  matrix.selectCellAtRow(1, 0);
  EXPECT_EQ(matrix.selectedRow(), 1);
  EXPECT_EQ(matrix.selectedColumn(), 0);
  EXPECT_EQ(cells[0]->state(), NSOffState);
  EXPECT_EQ(cells[1]->state(), NSOnState);
  EXPECT_EQ(matrix.stringValue()->utf8(), "Private user");
  // The position -1, -1 clears the selection, unlike other positions outside the grid, which
  // change nothing.
  matrix.selectCellAtRow(-1, -1);
  EXPECT_EQ(matrix.selectedRow(), -1);
  EXPECT_EQ(cells[1]->state(), NSOffState);
}

TEST(Matrix, SetStateSelectsTheCellAndIgnoresPositionsOutsideTheGrid) {
  NSMatrix matrix;
  matrix.renewRows(1, 3);
  matrix.setState(NSOnState, 0, 2);
  EXPECT_EQ(matrix.selectedColumn(), 2);
  // Column -1 and row 1 both lie outside this grid of one row and three columns. They are ignored,
  // and the selection stays at column 2.
  matrix.setState(NSOnState, 0, -1);  // the column of a matrix with no selection
  matrix.setState(NSOnState, 1, 0);
  EXPECT_EQ(matrix.selectedColumn(), 2);
  EXPECT_EQ(matrix.cellAtRow(0, 3), nullptr);
  EXPECT_EQ(matrix.cellAtRow(-1, 0), nullptr);
  // Also ignored: a bad position must not cost the user the current choice.
  matrix.selectCellAtRow(3, 3);
  EXPECT_EQ(matrix.selectedColumn(), 2);
  // Turning the selected cell off leaves the matrix without a selection.
  matrix.setState(NSOffState, 0, 2);
  EXPECT_EQ(matrix.selectedColumn(), -1);
}

TEST(Matrix, CellsEnableOneByOneAndTheMatrixSetsThemAll) {
  auto target = std::make_shared<ActionRecorder>();
  auto matrix = wired<NSMatrix>(target);
  matrix->renewRows(2, 1);
  matrix->cellAtRow(1, 0)->setEnabled(false);
  EXPECT_TRUE(matrix->cellAtRow(0, 0)->isEnabled());
  // A disabled cell refuses the user's pick, so nothing is selected and no action is sent.
  EXPECT_FALSE(matrix->userSelectCellAtRow(1, 0));
  EXPECT_EQ(matrix->selectedRow(), -1);
  EXPECT_TRUE(matrix->userSelectCellAtRow(0, 0));
  EXPECT_EQ(matrix->selectedRow(), 0);
  EXPECT_EQ(target->senders.size(), 1U);
  matrix->setEnabled(false);
  EXPECT_FALSE(matrix->cellAtRow(0, 0)->isEnabled());
  EXPECT_FALSE(matrix->userSelectCellAtRow(0, 0));
  // The matrix writes its state into the cells and keeps no memory of single settings. Cell 1,
  // disabled by hand above, is enabled afterwards, so a caller must disable it again.
  matrix->setEnabled(true);
  EXPECT_TRUE(matrix->cellAtRow(1, 0)->isEnabled());
}

// Text fields and the field editor

// A field that filters like the constrained fields: drops digits and refuses text wider than
// four units, putting the caret where the platform's fields do.
class DigitlessField final : public NSSecureTextField {
 public:
  // The editor asks this ahead of the first change, not when beginEditing is called. It is thus
  // the place to save the text to fall back on and the editor that textDidChange needs.
  bool textShouldBeginEditing(NSText& editor) override {
    events.push_back("begin");
    oldValue = stringValue();
    textObject = &editor;
    return NSSecureTextField::textShouldBeginEditing(editor);
  }
  // Runs after the edit: the field already holds the new text and the selection is already behind
  // the insertion. It may put back other text, and doing so causes no further change event.
  void textDidChange(const NSNotification& notification) override {
    events.push_back("change");
    EXPECT_EQ(notification.object(), textObject);
    EXPECT_EQ(notification.name(), NSTextDidChangeNotification);
    const auto text = stringValue();
    const NSRange selection = textObject->selectedRange();
    if (text->length() > 4) {
      setStringValue(oldValue);
      // Takes the caret back by the growth of the text. For "axyzb" with the caret at 4 and "axb"
      // before, that is 4 - (5 - 3) = 2. The saved text is left alone, as it is still the last one
      // accepted.
      textObject->setSelectedRange({selection.location - (text->length() - oldValue->length()), 0});
      return;
    }
    std::u16string kept;
    for (const char16_t u : text->characters()) {
      if (u < u'0' || u > u'9') kept.push_back(u);
    }
    setStringValue(cf::String::createWithCharacters(kept));
    // Moves the caret back by the number of digits dropped. "a1xb" with the caret at 3 becomes
    // "axb", so 3 - (4 - 3) = 2. This fits because the digits stand in the text just inserted,
    // ahead of the caret.
    textObject->setSelectedRange(
        {selection.location - (text->length() - static_cast<long>(kept.size())), 0});
    // The accepted text becomes the one to return to at the next refusal.
    oldValue = stringValue();
  }
  // Notes the question even when it is refused, so the event list counts attempts to end and not
  // just ends. With allowEnd false the base class isn't asked.
  bool textShouldEndEditing(NSText& editor) override {
    events.push_back("end");
    return allowEnd && NSSecureTextField::textShouldEndEditing(editor);
  }
  std::vector<std::string> events;
  cf::StringRef oldValue;
  // Set by the begin hook and not owned; textDidChange relies on it.
  NSText* textObject = nullptr;
  bool allowEnd = true;
};

TEST(FieldEditor, CallsTheHooksOnEveryEditAndTheFieldMayRewriteTheText) {
  DigitlessField field;
  field.setStringValue(str("ab"));
  // Hands out the editor without firing the begin hook yet.
  NSText* editor = field.beginEditing();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(field.currentEditor(), editor);
  EXPECT_EQ(editor->selectedRange(), (NSRange{2, 0}));  // the caret at the end
  editor->setSelectedRange({1, 0});
  ASSERT_TRUE(editor->insertText(*str("1x")));  // pasted between a and b; the 1 is dropped
  EXPECT_EQ(field.stringValue()->utf8(), "axb");
  EXPECT_EQ(editor->selectedRange(), (NSRange{2, 0}));  // after the x
  // The answer is true although the field put the old text back: it reports that the edit was
  // carried out, not that the text survived.
  ASSERT_TRUE(editor->insertText(*str("yz")));          // "axyzb" is five wide: refused whole
  EXPECT_EQ(field.stringValue()->utf8(), "axb");
  EXPECT_EQ(editor->selectedRange(), (NSRange{2, 0}));
  // Removes the x before the caret at 2.
  ASSERT_TRUE(editor->deleteBackward());
  EXPECT_EQ(field.stringValue()->utf8(), "ab");
  EXPECT_TRUE(editor->endEditing());
  EXPECT_EQ(field.currentEditor(), nullptr);
  // One "begin" for the whole session and three "change" entries, one for each insertion, the
  // refused one included, and one for the deletion.
  EXPECT_EQ(field.events, (std::vector<std::string>{"begin", "change", "change", "change", "end"}));
}

TEST(FieldEditor, CountsAndPlacesTheCaretInUTF16Units) {
  NSTextField field;
  NSText* editor = field.beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(
      editor->insertText(*str("\xF0\xA0\x80\x8B"
                              "a")));  // U+2000B then a
  // The character outside the BMP takes two units and the a takes one, so the caret is at 3.
  EXPECT_EQ(editor->selectedRange(), (NSRange{3, 0}));
  ASSERT_TRUE(editor->deleteBackward());
  ASSERT_TRUE(editor->deleteBackward());  // the surrogate pair goes as one character
  EXPECT_EQ(field.stringValue()->length(), 0);
  // With nothing before the caret there is no change to make, and the answer is false.
  EXPECT_FALSE(editor->deleteBackward());
  // A range outside the text is clamped and not refused; in an empty text only 0, 0 remains.
  editor->setSelectedRange({-4, 99});
  EXPECT_EQ(editor->selectedRange(), (NSRange{0, 0}));
  EXPECT_TRUE(editor->endEditing());
}

TEST(FieldEditor, ARefusedEndKeepsEditingAndAbortEndsWithoutAsking) {
  auto first = std::make_shared<DigitlessField>();
  auto second = std::make_shared<NSTextField>();
  NSText* editor = first->beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*str("a")));
  first->allowEnd = false;
  // There is one field editor for all fields. A second field can get it only after the first
  // agrees to end, so callers must be ready for null.
  EXPECT_EQ(second->beginEditing(), nullptr);  // the first field keeps the editor
  EXPECT_EQ(first->currentEditor(), editor);
  // Aborting doesn't ask the field, which is why it works while allowEnd is false. The single
  // "end" in the list below stems from the second field's attempt.
  EXPECT_TRUE(first->abortEditing());
  EXPECT_EQ(first->currentEditor(), nullptr);
  // Nothing is being edited any more, so there is nothing to abort.
  EXPECT_FALSE(first->abortEditing());
  EXPECT_EQ(first->events, (std::vector<std::string>{"begin", "change", "end"}));
  EXPECT_NE(second->beginEditing(), nullptr);
  // Gives the shared editor back, so that the next test starts without a field attached.
  EXPECT_TRUE(NSText::fieldEditor().endEditing());
}

TEST(FieldEditor, ARefusedBeginDropsTheChange) {
  NSTextField field;
  NSText* editor = field.beginEditing();
  ASSERT_NE(editor, nullptr);
  // Changed after beginEditing has succeeded, because the refusal wanted here is the one at the
  // first change.
  field.setEditable(false);  // the base field refuses to begin when not editable
  EXPECT_FALSE(editor->insertText(*str("x")));
  EXPECT_EQ(field.stringValue()->length(), 0);
  // The session can still be ended normally after the dropped change.
  EXPECT_TRUE(editor->endEditing());
}

// A field whose textShouldBeginEditing rewrites the text before the first change (as a field
// does that trims what it was given): the change applies to the rewritten text.
class ShorteningField final : public NSTextField {
 public:
  explicit ShorteningField(cf::StringRef shortened) : shortened_(std::move(shortened)) {}
  // The text is replaced before the base class answers, so on return the editor faces a text
  // shorter than the one its selection was set for.
  bool textShouldBeginEditing(NSText& editor) override {
    setStringValue(shortened_);
    return NSTextField::textShouldBeginEditing(editor);
  }

 private:
  cf::StringRef shortened_;
};

struct ShortenedEditCase {
  const char* name;
  const char* shortened;  // the text the hook leaves, from "abcdef"
  NSRange selection;      // the selection when the user edits
  // Chooses between the two editing calls in the test body.
  bool insert;            // true: types "x"; false: presses backspace
  bool changed;           // the editor's answer
  const char* text;       // the text afterwards
  NSRange caret;          // the selection afterwards
  // Found by the test framework, which then prints the case's name on failure in place of the raw
  // bytes of the struct.
  friend void PrintTo(const ShortenedEditCase& c, std::ostream* out) { *out << c.name; }
};

class FieldEditorAfterBeginHook : public testing::TestWithParam<ShortenedEditCase> {};

TEST_P(FieldEditorAfterBeginHook, EditsTheTextTheHookLeftAtTheSelectionClampedToIt) {
  const ShortenedEditCase& c = GetParam();
  ShorteningField field{str(c.shortened)};
  field.setStringValue(str("abcdef"));
  NSText* editor = field.beginEditing();
  ASSERT_NE(editor, nullptr);
  // Set against the six units of "abcdef". The hook shortens the text later, inside the editing
  // call below, so the range may then reach past the end.
  editor->setSelectedRange(c.selection);
  // The conditional carries out one of the two edits, and that edit is also what fires the begin
  // hook.
  EXPECT_EQ(c.insert ? editor->insertText(*str("x")) : editor->deleteBackward(), c.changed);
  EXPECT_EQ(field.stringValue()->utf8(), c.text);
  EXPECT_EQ(editor->selectedRange(), c.caret);
  EXPECT_TRUE(editor->endEditing());
}

// The selection is cut to the new text before the edit. In "ab" 6, 0 becomes 2, 0, so x gives
// "abx" with the caret at 3. In "abc" 2, 4 becomes 2, 1 and x replaces the c, while 1, 4 becomes
// 1, 2 and backspace leaves "a". In "abcd" 1, 0 fits and stays. An empty text leaves backspace
// nothing to remove, hence false.
INSTANTIATE_TEST_SUITE_P(
    All, FieldEditorAfterBeginHook,
    testing::Values(
        ShortenedEditCase{"typedAtTheOldEnd", "ab", {6, 0}, true, true, "abx", {3, 0}},
        ShortenedEditCase{
            "typedOverASelectionPastTheNewEnd", "abc", {2, 4}, true, true, "abx", {3, 0}},
        ShortenedEditCase{"typedInsideTheNewText", "abcd", {1, 0}, true, true, "axbcd", {2, 0}},
        ShortenedEditCase{"deletedAtTheOldEnd", "ab", {6, 0}, false, true, "a", {1, 0}},
        ShortenedEditCase{
            "deletedASelectionPastTheNewEnd", "abc", {1, 4}, false, true, "a", {1, 0}},
        ShortenedEditCase{"deletedWhenTheHookLeftNothing", "", {6, 0}, false, false, "", {0, 0}}),
    testing_support::CaseName{});

TEST(TextField, TakesNoInputWhenDisabledHiddenOrStaticAndStopsEditingWhenDisabled) {
  auto box = std::make_shared<NSView>();
  auto field = std::make_shared<NSTextField>();
  box->addSubview(field);
  // Hides the parent and not the field, since a view inside a hidden one takes no input either.
  box->setHidden(true);
  EXPECT_EQ(field->beginEditing(), nullptr);
  box->setHidden(false);
  ASSERT_NE(field->beginEditing(), nullptr);
  // Disabling a field during editing ends the session at once; a pointer kept to the editor no
  // longer edits this field.
  field->setEnabled(false);
  EXPECT_EQ(field->currentEditor(), nullptr);
  EXPECT_EQ(field->beginEditing(), nullptr);
  // Enabled again so that the last refusal can come from the editable flag alone.
  field->setEnabled(true);
  field->setEditable(false);
  EXPECT_EQ(field->beginEditing(), nullptr);
}

TEST(TextField, ReturnEndsEditingAndSendsTheAction) {
  auto target = std::make_shared<ActionRecorder>();
  auto field = wired<NSTextField>(target);
  NSText* editor = field->beginEditing();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->insertText(*str("0042")));
  // Return does two things: it ends editing, and it sends the action to the target.
  EXPECT_TRUE(editor->insertNewline());
  EXPECT_EQ(field->currentEditor(), nullptr);
  ASSERT_EQ(target->senders.size(), 1U);
  // Leading zeros don't change the number: the text "0042" is read as decimal 42.
  EXPECT_EQ(field->intValue(), 42);
  field->setIntValue(-7);
  EXPECT_EQ(field->stringValue()->utf8(), "-7");
  // Null is stored as an empty string, so stringValue can be used without a null check.
  field->setStringValue(nullptr);
  EXPECT_EQ(field->stringValue()->length(), 0);
}

TEST(TextField, ADestroyedFieldReleasesTheFieldEditor) {
  {
    // The inner scope destroys the field in the middle of editing. The shared editor outlives it
    // and must drop its pointer, or the insertion below would reach a dead object.
    NSTextField field;
    ASSERT_NE(field.beginEditing(), nullptr);
  }
  EXPECT_EQ(NSText::fieldEditor().field(), nullptr);
  EXPECT_FALSE(NSText::fieldEditor().insertText(*str("x")));
}

TEST(SecureTextField, IsAClassOfItsOwn) {
  // Held as the root type, so the answers must come from the object's real class. The relation
  // goes one way: a secure field is a text field, but not the reverse.
  const std::shared_ptr<NSObject> secure = std::make_shared<NSSecureTextField>();
  const std::shared_ptr<NSObject> plain = std::make_shared<NSTextField>();
  EXPECT_TRUE(secure->isKindOfClass<NSSecureTextField>());
  EXPECT_TRUE(secure->isKindOfClass<NSTextField>());
  EXPECT_FALSE(plain->isKindOfClass<NSSecureTextField>());
  EXPECT_TRUE(plain->isKindOfClass<NSControl>());
}

TEST(SecureTextField, ShowsOneBulletPerUnitAndAPlainFieldItsText) {
  NSSecureTextField secure;
  NSTextField plain;
  EXPECT_TRUE(secure.displayString()->empty());
  // "pä" then a character outside the BMP (two UTF-16 units).
  const auto text = str("p\u00e4\U0001F600");
  secure.setStringValue(text);
  plain.setStringValue(text);
  // Four bullets for three characters: p and the a with diaeresis take one unit each, the last
  // character two.
  EXPECT_TRUE(secure.displayString()->equalsUTF8("\u2022\u2022\u2022\u2022"));
  // The bullets are for display; the stored text stays readable through stringValue.
  EXPECT_TRUE(secure.stringValue()->isEqual(*text));
  const NSTextField& asField = secure;
  EXPECT_EQ(asField.displayString()->length(), 4);
  EXPECT_TRUE(plain.displayString()->isEqual(*text));
}

TEST(StaticText, ReadsAsBlackOrGray) {
  NSTextField label;
  label.setEditable(false);
  EXPECT_EQ(label.textColor(), NSColor::blackColor());
  label.setTextColor(NSColor::grayColor());
  EXPECT_EQ(label.textColor(), NSColor::grayColor());
  // Without this the two colour checks above could both pass on one and the same colour.
  EXPECT_NE(NSColor::grayColor(), NSColor::blackColor());
  EXPECT_TRUE(label.isEnabled());  // colour and enabled state are separate
}

// Views, target and action

TEST(View, OwnsItsSubviewsAndFindsThemByIdentifier) {
  auto root = std::make_shared<NSView>();
  auto box = std::make_shared<NSBox>();
  auto popUp = std::make_shared<NSPopUpButton>();
  popUp->setIdentifier("waitModePopUp");
  box->addSubview(popUp);
  root->addSubview(box);
  // Adding a view to itself or to one of its descendants would close a ring in the tree, and a
  // search through it would not end. Both calls leave the tree unchanged.
  root->addSubview(root);  // refused
  box->addSubview(root);   // refused: an ancestor
  EXPECT_EQ(root->subviews().size(), 1U);
  // The search goes down through the levels: the pop-up sits in the box, not directly in the root.
  EXPECT_EQ(root->viewWithIdentifier("waitModePopUp"), popUp.get());
  EXPECT_EQ(root->viewWithIdentifier("absent"), nullptr);
  EXPECT_EQ(popUp->superview(), box.get());
  // Observes the pop-up without owning it, so it shows when the tree lets go of the last
  // reference.
  const std::weak_ptr<NSPopUpButton> watch = popUp;
  popUp.reset();
  EXPECT_FALSE(watch.expired());  // the view tree keeps it
  // The parent held the last reference, so removal destroys the pop-up. A caller that wants to use
  // a removed view must keep its own reference.
  box->subviews().front()->removeFromSuperview();
  EXPECT_TRUE(watch.expired());
}

TEST(Control, SendsItsActionToALiveTargetOnly) {
  auto target = std::make_shared<ActionRecorder>();
  auto box = wired<NSButton>(target);
  EXPECT_TRUE(box->sendAction());
  // The target is alive but doesn't respond to this selector, so sending reports false.
  box->setAction("Unknown:");
  EXPECT_FALSE(box->sendAction());
  box->setAction("Action:");
  // The recorder has no other owner, so it dies here. The control refers to it weakly and then
  // reports no target instead of a stale pointer.
  target.reset();
  EXPECT_EQ(box->target(), nullptr);
  EXPECT_FALSE(box->sendAction());
  EXPECT_TRUE(box->performClick());  // a click still works without a target
}

// Alerts

TEST(Alert, GoesToThePresenterTheHostSet) {
  std::vector<std::string> shown;
  {
    // The presenter is in force until the end of this block. It captures the list by reference, so
    // the list is declared outside and outlives it.
    const ScopedAlertPresenter presenter{[&](const NSAlert& alert) {
      shown.push_back(alert.messageText().utf8() + "|" + alert.defaultButtonTitle().utf8());
      return NSAlertDefaultReturn;
    }};
    // A missing default title becomes "OK", as the recorded text shows, while a missing alternate
    // title stays null.
    const auto alert = NSAlert::alertWithMessageText(str("Enter the secure ID.\n"), nullptr,
                                                     nullptr, nullptr, str(""));
    EXPECT_EQ(alert->runModal(), NSAlertDefaultReturn);
    EXPECT_EQ(alert->alternateButtonTitle(), nullptr);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Enter the secure ID.\n|OK"}));
  // Without a presenter the alert goes to the system log.
  const toolkit::ScopedLogCapture log;
  // Nobody can answer here, so the default button is reported even though a "No" button exists.
  // Callers must give the default a meaning that suits an unattended run.
  EXPECT_EQ(
      NSAlert::alertWithMessageText(str("m"), str("Yes"), str("No"), nullptr, nullptr)->runModal(),
      NSAlertDefaultReturn);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Alert: m"}));
}

}  // namespace
}  // namespace vezel4::toolkit
