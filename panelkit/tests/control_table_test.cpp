// The control table over real toolkit controls and the product PPD: creation, lookups, enabling
// by kind, values and items of pop-ups and radio matrices, and enabling everything again.
#include "panelkit/control_table.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/ppd.h"
#include "host/host.h"
#include "test_dialog.h"
#include "toolkit/toolkit.h"

namespace vezel4::panelkit {
namespace {

using cf::str;
using testing::CaseName;
using testing::text;

// Checks the table that ties each control to an id, a kind and, where there is one, a PPD option.
// A test describes its controls as sources, CTblCreate copies them into rows, and the row
// functions then read or change the controls, which the test also inspects directly. Rows hold
// plain pointers, so the controls and the PPD are created before the table and outlive it. Item
// numbers count from one; the value functions take a flag that switches to counting from zero. The
// first tests cover PanelTable, a separate type whose rows must keep their address when it is
// moved.
cupsapi::PpdFile openProductPpd() {
  auto ppd = cupsapi::openPpd(testing::productPpd());
  if (ppd != nullptr) cupsapi::markDefaults(*ppd);
  return ppd;
}

// A pop-up with one item per title.
std::shared_ptr<toolkit::NSPopUpButton> popUpWith(std::initializer_list<const char*> titles) {
  // Titles within one call have to differ, because AppKit's addItemWithTitle removes an earlier
  // item with the same title. The first item added becomes the selected one, and later tests count
  // on that.
  auto popUp = std::make_shared<toolkit::NSPopUpButton>();
  for (const char* title : titles) popUp->addItemWithTitle(str(title));
  return popUp;
}

// Takes rows before columns, while mGetRadioItemNum hands back columns before rows. Swapping them
// would go unnoticed for a square matrix but not for one of 1 by 3.
std::shared_ptr<toolkit::NSMatrix> matrix(long rows, long columns) {
  auto m = std::make_shared<toolkit::NSMatrix>();
  m->renewRows(rows, columns);
  return m;
}

// A one-row table for `control` of `kind`, with the option `key` of the product PPD.
CTblRef singleRow(toolkit::NSControl* control, std::uint32_t kind, const char* key,
                  ppd_file_t* ppd) {
  // The array ends with this function. That does no harm, as the table keeps copies of the
  // sources; the control itself is still borrowed and must stay alive in the caller.
  const std::array<PDEControlDataSource, 1> sources{{{400, control, kind, key}}};
  CTblRef table;
  CTblCreate(&table, sources, 1, ppd);
  return table;
}

// --- Panel table ---------------------------------------------------------------------------------

// The text fields keep pointers to their rows: a table is never copied, and a move hands its
// block over.
static_assert(!std::is_copy_constructible_v<PanelTable> && !std::is_copy_assignable_v<PanelTable>);
// Handing over the block needs no allocation, so moving has no reason to throw, and this keeps it
// that way.
static_assert(std::is_nothrow_move_constructible_v<PanelTable> &&
              std::is_nothrow_move_assignable_v<PanelTable>);

TEST(PanelTable, EndsWithTheEndRowAndKeepsItsRowsInPlaceWhenMoved) {
  auto label = std::make_shared<toolkit::NSTextField>();
  PanelTable table({{label.get(), kPanelKindStaticText, nullptr, str("Mode"), nullptr, true},
                    {nullptr, kPanelKindEditText, "secureName", nullptr, str("1234"), false}});
  ASSERT_EQ(table.rows().size(), 2U);
  // The address is kept so that both moves below can be compared with it.
  PanelTableRow* const first = table.rows().data();
  EXPECT_EQ(table.data(), first);
  // rows() leaves the end row out, but data() reaches it: with two rows it sits at index 2. Code
  // that walks data() until kPanelKindEnd depends on it being there.
  EXPECT_EQ(table.data()[2].kind, kPanelKindEnd);
  EXPECT_EQ(table.data()[2].control, nullptr);
  EXPECT_EQ(table.data()[2].settingKey, nullptr);

  PanelTable moved{std::move(table)};
  EXPECT_EQ(moved.rows().data(), first);
  // The block has gone to the new table, so the old one must report no rows instead of pointing at
  // rows it no longer owns.
  EXPECT_TRUE(table.rows().empty());  // NOLINT(bugprone-use-after-move): a moved-from table
  PanelTable assigned;
  // An empty table still has an end row, so a walk over data() stops at once and needs no null
  // check.
  EXPECT_TRUE(assigned.rows().empty());
  EXPECT_EQ(assigned.data()->kind, kPanelKindEnd);
  assigned = std::move(moved);
  ASSERT_EQ(assigned.rows().size(), 2U);
  // The same address after a move construction and a move assignment: pointers to rows taken
  // earlier still lead to the same rows.
  EXPECT_EQ(assigned.rows().data(), first);
  EXPECT_EQ(assigned.rows()[0].control, label.get());
  EXPECT_EQ(text(assigned.rows()[1].value.get()), "1234");
}

// --- Creation -----------------------------------------------------------------------------------

TEST(ControlTableCreation, CopiesTheSourcesAndSetsUpTheirOptions) {
  auto ppd = openProductPpd();
  ASSERT_NE(ppd, nullptr);
  auto waitMode = popUpWith({"Normal Print", "Secure Print"});
  auto authentication = std::make_shared<toolkit::NSButton>();
  auto label = std::make_shared<toolkit::NSTextField>();
  auto missing = std::make_shared<toolkit::NSPopUpButton>();
  auto notTaken = std::make_shared<toolkit::NSButton>();
  // A precondition for the check after creation. If the pop-up did not start with automatic
  // enabling, finding it off later would prove nothing.
  ASSERT_TRUE(waitMode->autoenablesItems());
  const std::vector<PDEControlDataSource> sources{
      {400, waitMode.get(), kControlKindPopupButton, "WaitMode"},
      {401, authentication.get(), kControlKindCheckBox, "OVAuthentication"},
      {450, label.get(), kControlKindStaticText, "WaitMode"},
      {403, missing.get(), kControlKindPopupButton, "NoSuchOption"},
      {404, notTaken.get(), kControlKindCheckBox, "OVSectionManagement"}};

  toolkit::ScopedLogCapture log;
  CTblRef table;
  CTblCreate(&table, sources, 4, ppd.get());  // the count decides, not the sources' end
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(PDEControlDataTblGetCount(table.get()), 4);
  // One line for the keyword that the PPD lacks. The label adds none, since no option is looked up
  // for static text.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"keyword:NoSuchOption is NULL"});

  PDEControlData* popUpRow = PDEControlDataGetByIndex(table.get(), 0);
  EXPECT_EQ(PDEControlDataID(popUpRow), 400);
  EXPECT_EQ(popUpRow->control, waitMode.get());
  EXPECT_EQ(PDEControlDataKind(popUpRow), kControlKindPopupButton);
  EXPECT_EQ(text(PDEControlDataKey(popUpRow)), "WaitMode");
  ASSERT_NE(PDEControlDataPPDInfo(popUpRow), nullptr);
  // Six is the number of choices in the PPD. The pop-up itself has two items, so the option does
  // not depend on what the menu holds.
  EXPECT_EQ(PDEControlDataPPDInfo(popUpRow)->numChoices, 6);
  // With automatic enabling left on, an AppKit menu decides for itself which items are enabled and
  // would undo what the row functions set.
  EXPECT_FALSE(waitMode->autoenablesItems());

  EXPECT_NE(PDEControlDataPPDInfo(PDEControlDataGetByID(table.get(), 401)), nullptr);
  // A label carries its control's keyword but no option of its own.
  PDEControlData* labelRow = PDEControlDataGetByID(table.get(), 450);
  EXPECT_EQ(text(PDEControlDataKey(labelRow)), "WaitMode");
  EXPECT_EQ(PDEControlDataPPDInfo(labelRow), nullptr);
  EXPECT_EQ(PDEControlDataPPDInfo(PDEControlDataGetByID(table.get(), 403)), nullptr);
  // Automatic enabling is turned off even when the option is missing, because items can still be
  // switched without one.
  EXPECT_FALSE(missing->autoenablesItems());
  // The fifth source lies beyond the count of 4 and must not have become a row.
  EXPECT_EQ(PDEControlDataGetByID(table.get(), 404), nullptr);

  // Releasing sets the holder to null, which makes a second release harmless. A null holder is
  // accepted as well.
  CTblRelease(&table);
  EXPECT_EQ(table, nullptr);
  CTblRelease(&table);
  CTblRelease(nullptr);
}

TEST(ControlTableCreation, WithoutAPPDHasNoOptions) {
  auto popUp = std::make_shared<toolkit::NSPopUpButton>();
  toolkit::ScopedLogCapture log;
  const CTblRef table = singleRow(popUp.get(), kControlKindPopupButton, "WaitMode", nullptr);
  EXPECT_EQ(PDEControlDataPPDInfo(PDEControlDataGetByIndex(table.get(), 0)), nullptr);
  EXPECT_FALSE(popUp->autoenablesItems());
  // With no PPD there is nothing to search, so the missing option is not logged, unlike a keyword
  // that an open PPD lacks.
  EXPECT_TRUE(log.lines().empty());
}

TEST(ControlTableCreation, CountsOutsideTheSources) {
  auto box = std::make_shared<toolkit::NSButton>();
  const std::array<PDEControlDataSource, 1> sources{
      {{1, box.get(), kControlKindCheckBox, nullptr}}};
  CTblRef table;
  // A count of 5 with one source is cut to 1, so creation does not read past the end of the
  // sources.
  CTblCreate(&table, sources, 5, nullptr);
  EXPECT_EQ(PDEControlDataTblGetCount(table.get()), 1);
  // A negative count gives a table with no rows, not a null table. The holder still has the
  // previous table at this point, and the new one takes its place.
  CTblCreate(&table, sources, -1, nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(PDEControlDataTblGetCount(table.get()), 0);
  CTblCreate(nullptr, sources, 1, nullptr);  // no output: nothing happens
}

// --- Lookup
// ----------------------------------------------------------------------------------------

TEST(ControlTableLookup, FindsRowsByIndexIdAndControl) {
  auto a = std::make_shared<toolkit::NSButton>();
  auto b = std::make_shared<toolkit::NSButton>();
  auto stranger = std::make_shared<toolkit::NSButton>();
  // Id 7 and control b both occur twice, so the lookups below have to settle which row wins.
  const std::vector<PDEControlDataSource> sources{{7, a.get(), kControlKindCheckBox, nullptr},
                                                  {8, b.get(), kControlKindCheckBox, nullptr},
                                                  {7, b.get(), kControlKindCheckBox, nullptr}};
  CTblRef table;
  CTblCreate(&table, sources, 3, nullptr);

  EXPECT_EQ(PDEControlDataGetByIndex(table.get(), -1), nullptr);
  // Index 3 equals the count and is the first one out of range.
  EXPECT_EQ(PDEControlDataGetByIndex(table.get(), 3), nullptr);
  EXPECT_EQ(PDEControlDataGetByIndex(table.get(), 2)->control, b.get());
  EXPECT_EQ(PDEControlDataGetByID(table.get(), 7), PDEControlDataGetByIndex(table.get(), 0));
  EXPECT_EQ(PDEControlDataGetByID(table.get(), 9), nullptr);
  // Control b is in the rows with ids 8 and 7, and the earlier row decides. Control a's id 7
  // cannot be confused with it.
  EXPECT_EQ(CTblGetID(table.get(), b.get()), 8);  // the first row with that control
  EXPECT_EQ(CTblGetID(table.get(), stranger.get()), -1);

  // A null table gives 0, while a control not in the table gives -1. A caller that tests just for
  // -1 would take 0 for a real id.
  EXPECT_EQ(CTblGetID(nullptr, a.get()), 0);
  EXPECT_EQ(PDEControlDataTblGetCount(nullptr), 0);
  EXPECT_EQ(PDEControlDataGetByIndex(nullptr, 0), nullptr);
  EXPECT_EQ(PDEControlDataGetByID(nullptr, 7), nullptr);
}

TEST(ControlTableLookup, NullRowFields) {
  EXPECT_EQ(PDEControlDataID(nullptr), 0);
  EXPECT_EQ(PDEControlDataKey(nullptr), nullptr);
  EXPECT_EQ(PDEControlDataPPDInfo(nullptr), nullptr);
  // The kind is unsigned, so "none" is the value with all bits set, where the value and count
  // functions return -1.
  EXPECT_EQ(PDEControlDataKind(nullptr), 0xFFFFFFFFU);
  EXPECT_EQ(PDEControlDataGetIntValue(nullptr, true), -1);
  EXPECT_EQ(PDEControlDataItemGetCount(nullptr), -1);
  EXPECT_FALSE(PDEControlDataItemIsEnabled(nullptr, 1));
  EXPECT_FALSE(PDEControlDataIsEnabled(nullptr));
  // The setters have no result to compare; the check is that a null row or table passes through
  // them without a crash.
  PDEControlDataSetEnabled(nullptr, false);
  PDEControlDataSetIntValue(nullptr, 1, true);
  PDEControlDataItemSetEnabled(nullptr, 1, false);
  mEnableALL(nullptr);
}

// --- Enabling by kind --------------------------------------------------------------------------

struct EnablingCase {
  const char* name;
  std::uint32_t kind;
  // True when the control's own enabled flag changes with the row, false when a request leaves the
  // flag alone.
  bool followsEnabling;
};

class EnablingByKind : public ::testing::TestWithParam<EnablingCase> {};

// Asks for both directions. A check box goes from enabled to disabled and back, while a group box
// stays enabled after the first request and stays disabled after the second.
TEST_P(EnablingByKind, SetsTheControlsEnabledFlagOrIgnoresIt) {
  // A plain NSControl serves for every kind, which shows that the kind stored in the row, not the
  // class of the control, decides whether the flag is set.
  auto control = std::make_shared<toolkit::NSControl>();
  CTblRef table = singleRow(control.get(), GetParam().kind, nullptr, nullptr);
  PDEControlData* row = PDEControlDataGetByIndex(table.get(), 0);
  PDEControlDataSetEnabled(row, false);
  EXPECT_EQ(control->isEnabled(), !GetParam().followsEnabling);
  EXPECT_EQ(PDEControlDataIsEnabled(row), control->isEnabled());
  // Set on the control directly, since a row of a kind that ignores requests could not bring it
  // into this state.
  control->setEnabled(false);
  PDEControlDataSetEnabled(row, true);
  EXPECT_EQ(control->isEnabled(), GetParam().followsEnabling);
}

// Static text is absent because a request changes its color instead of its flag; the next test
// covers it.
INSTANTIATE_TEST_SUITE_P(
    All, EnablingByKind,
    ::testing::Values(EnablingCase{"popUp", kControlKindPopupButton, true},
                      EnablingCase{"radioGroup", kControlKindRadioGroup, true},
                      EnablingCase{"checkBox", kControlKindCheckBox, true},
                      EnablingCase{"editText", kControlKindEditText, true},
                      EnablingCase{"unicodeEditText", kControlKindEditUnicodeText, true},
                      EnablingCase{"image", kControlKindIcon, true},
                      EnablingCase{"groupBox", kControlKindGroupBox, false},
                      EnablingCase{"dataBrowser", kControlKindDataBrowser, false}),
    CaseName{});

TEST(EnablingByKind, StaticTextTurnsGrayButStaysEnabled) {
  auto label = std::make_shared<toolkit::NSTextField>();
  label->setEditable(false);
  CTblRef table = singleRow(label.get(), kControlKindStaticText, "WaitMode", nullptr);
  PDEControlData* row = PDEControlDataGetByIndex(table.get(), 0);
  PDEControlDataSetEnabled(row, false);
  EXPECT_EQ(label->textColor(), toolkit::NSColor::grayColor());
  EXPECT_TRUE(label->isEnabled());
  // The row still reports enabled, because a label's state is shown by its color alone. Code that
  // needs to know whether a label is grayed cannot ask this function.
  EXPECT_TRUE(PDEControlDataIsEnabled(row));
  PDEControlDataSetEnabled(row, true);
  EXPECT_EQ(label->textColor(), toolkit::NSColor::blackColor());
}

// --- Values and items of pop-ups ----------------------------------------------------------------

TEST(PopUpRows, ReadAndWriteTheSelectedItemOnlyWithAnOption) {
  auto ppd = openProductPpd();
  ASSERT_NE(ppd, nullptr);
  auto popUp = popUpWith({"Normal Print", "Secure Print", "Store in Document Box"});
  CTblRef table = singleRow(popUp.get(), kControlKindPopupButton, "WaitMode", ppd.get());
  PDEControlData* row = PDEControlDataGetByIndex(table.get(), 0);
  // The values below depend on the option being found; without one the row refuses to read or
  // write them.
  ASSERT_NE(row->ppdInfo, nullptr);

  // True counts from zero: 2 selects index 2 and reads back as 2, or as 3 when counted from one.
  // With false, a value of 1 selects index 0.
  PDEControlDataSetIntValue(row, 2, true);
  EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
  EXPECT_EQ(PDEControlDataGetIntValue(row, true), 2);
  EXPECT_EQ(PDEControlDataGetIntValue(row, false), 3);
  PDEControlDataSetIntValue(row, 1, false);
  EXPECT_EQ(popUp->indexOfSelectedItem(), 0);

  // No selection is index -1. Counting from one adds 1 to it, so the same state reads as 0.
  popUp->selectItemAtIndex(-1);  // nothing selected
  EXPECT_EQ(PDEControlDataGetIntValue(row, true), -1);
  EXPECT_EQ(PDEControlDataGetIntValue(row, false), 0);
  // Counts the three items in the menu, not the six choices of the PPD option.
  EXPECT_EQ(PDEControlDataItemGetCount(row), 3);
}

TEST(PopUpRows, WithoutAnOptionHaveNoValueButStillEnable) {
  auto ppd = openProductPpd();
  ASSERT_NE(ppd, nullptr);
  auto popUp = popUpWith({"One", "Two"});
  // Kept open for the whole test, as creating the table logs the missing keyword.
  toolkit::ScopedLogCapture log;  // the missing option's line
  CTblRef table = singleRow(popUp.get(), kControlKindPopupButton, "NoSuchOption", ppd.get());
  PDEControlData* row = PDEControlDataGetByIndex(table.get(), 0);
  ASSERT_EQ(row->ppdInfo, nullptr);
  EXPECT_EQ(PDEControlDataGetIntValue(row, true), -1);
  // Without an option both ways of counting give -1. With an option and no selection, counting
  // from one gives 0, so the two states stay distinct.
  EXPECT_EQ(PDEControlDataGetIntValue(row, false), -1);
  PDEControlDataSetIntValue(row, 1, true);
  EXPECT_EQ(popUp->indexOfSelectedItem(), 0);  // unchanged
  // Enabling and counting items use the control alone, so a missing option does not stop them.
  PDEControlDataSetEnabled(row, false);
  EXPECT_FALSE(popUp->isEnabled());
  EXPECT_EQ(PDEControlDataItemGetCount(row), 2);
}

TEST(PopUpRows, ItemsCountFromOneAndItemZeroIsItemOne) {
  auto popUp = popUpWith({"One", "Two", "Three"});
  // Creating the table also turns the pop-up's automatic enabling off, so the item flags set below
  // are not changed by the menu.
  CTblRef table = singleRow(popUp.get(), kControlKindPopupButton, nullptr, nullptr);
  PDEControlData* row = PDEControlDataGetByIndex(table.get(), 0);
  // Item 1 is index 0 of the menu. Asking for item 0 leads to the same place, so both report
  // disabled.
  PDEControlDataItemSetEnabled(row, 1, false);
  EXPECT_FALSE(popUp->itemAtIndex(0)->isEnabled());
  EXPECT_FALSE(PDEControlDataItemIsEnabled(row, 0));
  EXPECT_FALSE(PDEControlDataItemIsEnabled(row, 1));
  EXPECT_TRUE(PDEControlDataItemIsEnabled(row, 2));
  PDEControlDataItemSetEnabled(row, 0, true);
  EXPECT_TRUE(popUp->itemAtIndex(0)->isEnabled());
  // Item 3 is the last of three, at index 2. Item 4 is out of range: it reads as disabled, and
  // setting it does nothing.
  PDEControlDataItemSetEnabled(row, 3, false);
  EXPECT_FALSE(popUp->itemAtIndex(2)->isEnabled());
  EXPECT_FALSE(PDEControlDataItemIsEnabled(row, 4));  // no such item
  PDEControlDataItemSetEnabled(row, 4, false);
}

// Only item 0 stands for item 1: a negative item number names no item of either kind.
TEST(ItemNumbers, BelowZeroNameNoItem) {
  auto popUp = popUpWith({"One", "Two"});
  auto cells = matrix(2, 1);
  // One row of each kind that has items, so the same loop holds both to one rule.
  const std::array<PDEControlDataSource, 2> sources{
      {{1, popUp.get(), kControlKindPopupButton, nullptr},
       {2, cells.get(), kControlKindRadioGroup, nullptr}}};
  CTblRef table;
  CTblCreate(&table, sources, 2, nullptr);
  for (long index = 0; index < 2; ++index) {
    PDEControlData* row = PDEControlDataGetByIndex(table.get(), index);
    ASSERT_NE(row, nullptr);
    SCOPED_TRACE(index == 0 ? "pop-up" : "radio group");
    // The smallest long is included because subtracting one from it to get an index would
    // overflow. The range has to be checked before the number is converted.
    for (const long item : {-1L, -2L, std::numeric_limits<long>::min()}) {
      EXPECT_FALSE(PDEControlDataItemIsEnabled(row, item)) << item;  // item 1 is enabled
      PDEControlDataItemSetEnabled(row, item, false);
      // Had a negative number been treated like 0, item 1 would now be disabled.
      EXPECT_TRUE(PDEControlDataItemIsEnabled(row, 1)) << item;
    }
    // The other direction: with item 1 off, enabling item -1 must not turn it on again. Item 2
    // shows that nothing else was touched.
    PDEControlDataItemSetEnabled(row, 1, false);
    PDEControlDataItemSetEnabled(row, -1, true);
    EXPECT_FALSE(PDEControlDataItemIsEnabled(row, 1));
    EXPECT_TRUE(PDEControlDataItemIsEnabled(row, 2));
  }
}

// --- Values and items of radio matrices
// -----------------------------------------------------------

struct MatrixCase {
  const char* name;
  long rows;
  long columns;
  long items;  // -1: not one-dimensional
};

class RadioRows : public ::testing::TestWithParam<MatrixCase> {};

// A matrix with one row or one column acts as a list, and item n is its nth cell. With more than
// one of each, a cell has no single number, so the value functions refuse the matrix.
TEST_P(RadioRows, UseTheCellsAlongTheOneRowOrColumn) {
  const auto& c = GetParam();
  auto m = matrix(c.rows, c.columns);
  CTblRef table = singleRow(m.get(), kControlKindRadioGroup, nullptr, nullptr);
  PDEControlData* row = PDEControlDataGetByIndex(table.get(), 0);
  // Starting from -5, a value no matrix can have, shows that both outputs are written even when
  // the shape is refused.
  long columns = -5;
  long rows = -5;
  mGetRadioItemNum(m.get(), &columns, &rows);
  // One row of three cells gives 1 times 3. A matrix that is not one-dimensional reports 0, while
  // the item count for the same matrix is -1.
  EXPECT_EQ(rows * columns, c.items < 0 ? 0 : c.items);
  EXPECT_EQ(PDEControlDataItemGetCount(row), c.items);

  // Nothing selected yet.
  EXPECT_EQ(PDEControlDataGetIntValue(row, true), -1);
  // A usable matrix without a selection reads as 0 when counted from one, but a refused shape
  // stays at -1 either way.
  EXPECT_EQ(PDEControlDataGetIntValue(row, false), c.items < 0 ? -1 : 0);

  if (c.items < 0) {
    // Not one-dimensional: no value, selection requests ignored, no items.
    m->selectCellAtRow(1, 1);
    // Value 0 would mean the first cell. The selection was put on row 1, column 1 beforehand, so a
    // request that got through would be seen.
    PDEControlDataSetIntValue(row, 0, true);
    EXPECT_EQ(m->selectedRow(), 1);
    EXPECT_EQ(m->selectedColumn(), 1);
    EXPECT_EQ(PDEControlDataGetIntValue(row, true), -1);
    EXPECT_FALSE(PDEControlDataItemIsEnabled(row, 1));
    PDEControlDataItemSetEnabled(row, 1, false);
    EXPECT_TRUE(m->cellAtRow(0, 0)->isEnabled());
    return;
  }
  const long last = c.items - 1;
  // The last cell lies in the last row of a column or in the last column of a row. For a single
  // cell, last is 0 and the second form gives cell (0, 0).
  const toolkit::NSCell* lastCell = c.rows > 1 ? m->cellAtRow(last, 0) : m->cellAtRow(0, last);
  // For three cells this passes 3, which selects index 2. It then reads as 2 counted from zero and
  // as 3 counted from one.
  PDEControlDataSetIntValue(row, static_cast<int>(c.items), false);  // the last item, one-based
  EXPECT_EQ(m->selectedCell(), lastCell);
  EXPECT_EQ(PDEControlDataGetIntValue(row, true), last);
  EXPECT_EQ(PDEControlDataGetIntValue(row, false), c.items);
  PDEControlDataItemSetEnabled(row, c.items, false);
  EXPECT_FALSE(lastCell->isEnabled());
  EXPECT_FALSE(PDEControlDataItemIsEnabled(row, c.items));
  // Item 0 is item 1, which is the disabled last item only in a single cell.
  EXPECT_EQ(PDEControlDataItemIsEnabled(row, 0), c.items > 1);
}

// A single cell counts as one-dimensional with one item. Two by two is the smallest shape that is
// refused.
INSTANTIATE_TEST_SUITE_P(
    All, RadioRows,
    ::testing::Values(MatrixCase{"oneRow", 1, 3, 3}, MatrixCase{"oneColumn", 3, 1, 3},
                      MatrixCase{"twoCellsInAColumn", 2, 1, 2}, MatrixCase{"singleCell", 1, 1, 1},
                      MatrixCase{"twoByTwo", 2, 2, -1}, MatrixCase{"twoByThree", 2, 3, -1}),
    CaseName{});

// A caller may ask for one of the two numbers. Both a refused shape and a null matrix give 0, so
// the output is always set.
TEST(RadioRows, MatrixShapeOutputsMayBeNull) {
  auto m = matrix(2, 2);
  long columns = 9;
  mGetRadioItemNum(m.get(), &columns, nullptr);
  EXPECT_EQ(columns, 0);
  long rows = 9;
  mGetRadioItemNum(nullptr, nullptr, &rows);
  EXPECT_EQ(rows, 0);
}

// --- Other kinds ---------------------------------------------------------------------------------

TEST(OtherRows, UseTheControlsIntValueUnadjusted) {
  auto box = std::make_shared<toolkit::NSButton>();
  CTblRef table = singleRow(box.get(), kControlKindCheckBox, nullptr, nullptr);
  PDEControlData* row = PDEControlDataGetByIndex(table.get(), 0);
  // For a pop-up, 1 with false would mean index 0. A check box has no items to count, so 1 is
  // passed on unchanged and switches it on.
  PDEControlDataSetIntValue(row, 1, false);
  EXPECT_EQ(box->state(), toolkit::NSOnState);
  EXPECT_EQ(PDEControlDataGetIntValue(row, false), 1);
  EXPECT_EQ(PDEControlDataGetIntValue(row, true), 1);
  EXPECT_EQ(PDEControlDataItemGetCount(row), -1);
  EXPECT_FALSE(PDEControlDataItemIsEnabled(row, 1));

  auto field = std::make_shared<toolkit::NSTextField>();
  CTblRef fields = singleRow(field.get(), kControlKindEditText, nullptr, nullptr);
  // The number goes into the field as its text, "7", and is read back from that text as a number.
  PDEControlDataSetIntValue(PDEControlDataGetByIndex(fields.get(), 0), 7, false);
  EXPECT_EQ(text(field->stringValue().get()), "7");
  EXPECT_EQ(PDEControlDataGetIntValue(PDEControlDataGetByIndex(fields.get(), 0), false), 7);
}

TEST(OtherRows, AControlOfAnotherClassHasNoValue) {
  auto box = std::make_shared<toolkit::NSButton>();
  auto ppd = openProductPpd();
  ASSERT_NE(ppd, nullptr);
  // The option exists, so a missing one cannot be the reason for the -1 below. The row says pop-up
  // but the control is a button, and the functions check the class before using it.
  CTblRef table = singleRow(box.get(), kControlKindPopupButton, "WaitMode", ppd.get());
  PDEControlData* row = PDEControlDataGetByIndex(table.get(), 0);
  EXPECT_EQ(PDEControlDataGetIntValue(row, true), -1);
  EXPECT_EQ(PDEControlDataItemGetCount(row), -1);
}

// --- Enabling everything
// ---------------------------------------------------------------------------

TEST(EnableAll, EnablesEveryControlAndEveryPopUpItemAgain) {
  auto popUp = popUpWith({"One", "Two", "Three"});
  auto box = std::make_shared<toolkit::NSButton>();
  auto label = std::make_shared<toolkit::NSTextField>();
  auto radio = matrix(2, 1);
  const std::vector<PDEControlDataSource> sources{
      {1, popUp.get(), kControlKindPopupButton, nullptr},
      {2, box.get(), kControlKindCheckBox, nullptr},
      {3, label.get(), kControlKindStaticText, nullptr},
      {4, radio.get(), kControlKindRadioGroup, nullptr}};
  CTblRef table;
  CTblCreate(&table, sources, 4, nullptr);

  // What a constraint pass leaves behind.
  PDEControlData* popUpRow = PDEControlDataGetByID(table.get(), 1);
  // Items 1 and 3 are switched off one by one and the pop-up as a whole afterwards. These are
  // separate flags, so enabling the control alone would leave the two items disabled.
  PDEControlDataItemSetEnabled(popUpRow, 1, false);
  PDEControlDataItemSetEnabled(popUpRow, 3, false);
  PDEControlDataSetEnabled(popUpRow, false);
  PDEControlDataSetEnabled(PDEControlDataGetByID(table.get(), 2), false);
  // The label turns gray instead of being disabled, which is why its color is compared below and
  // not its flag.
  PDEControlDataSetEnabled(PDEControlDataGetByID(table.get(), 3), false);
  PDEControlDataSetEnabled(PDEControlDataGetByID(table.get(), 4), false);

  // Needs no record of what was disabled: it enables every row and each pop-up item, including
  // item 2, which was never off.
  mEnableALL(table.get());
  EXPECT_TRUE(popUp->isEnabled());
  for (long i = 0; i < popUp->numberOfItems(); ++i)
    EXPECT_TRUE(popUp->itemAtIndex(i)->isEnabled()) << i;
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(label->textColor(), toolkit::NSColor::blackColor());
  EXPECT_TRUE(radio->isEnabled());
  // A cell has an enabled flag of its own, so the matrix being enabled does not by itself show
  // that its cells can be used.
  EXPECT_TRUE(radio->cellAtRow(1, 0)->isEnabled());
}

}  // namespace
}  // namespace vezel4::panelkit
