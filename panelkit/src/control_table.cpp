/*
 * Holds two kinds of table: PanelTable, a block of rows closed by an end row, and CTbl, which ties
 * controls to their IDs, option keys and PPD options. CTblCreate builds a CTbl from a source list,
 * the lookups lend out pointers to its rows, and CTblRelease ends their life. The row functions
 * read and change a control through its row, choosing the toolkit calls by the row's kind. Pop-ups
 * and radio groups share one item numbering, so callers such as the constraint pass need not tell
 * them apart.
 */
#include "panelkit/control_table.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "row_control.h"
#include "toolkit/view.h"

namespace vezel4::panelkit {
namespace {

// The closing row that rowCount() searches for; its kind alone marks the end.
PanelTableRow endRow() {
  return PanelTableRow{nullptr, kPanelKindEnd, nullptr, nullptr, nullptr, false};
}

using detail::controlAs;

// A radio matrix's items lie along its one row or its one column.
struct RadioShape {
  // Both stay 0 when the matrix is not a single row or column.
  long columns = 0;
  long rows = 0;
  // Testing the rows is enough, because mGetRadioItemNum clears both numbers together.
  [[nodiscard]] bool oneDimensional() const noexcept { return rows != 0; }
  // One side is 1, so the product is the item count: 1 row of 3 columns gives 3.
  [[nodiscard]] long count() const noexcept { return rows * columns; }
  // The cell of item index `index` (0-based) along the row or column.
  [[nodiscard]] toolkit::NSCell* cell(const toolkit::NSMatrix& matrix, long index) const noexcept {
    // With several rows the index runs down column 0, otherwise along row 0. A matrix of one cell
    // takes the second way and gives cell (0, 0).
    return rows > 1 ? matrix.cellAtRow(index, 0) : matrix.cellAtRow(0, index);
  }
};

RadioShape radioShape(const toolkit::NSMatrix& matrix) noexcept {
  RadioShape shape;
  mGetRadioItemNum(&matrix, &shape.columns, &shape.rows);
  return shape;
}

// Item numbers count from 1; item 0 stands for item 1. The index of item `item`, none for a
// negative number.
std::optional<long> itemIndex(long item) noexcept {
  // Items 0 and 1 both give index 0, and item 2 gives index 1.
  if (item < 0) return std::nullopt;
  return item > 0 ? item - 1 : 0;
}

}  // namespace

// --- Panel table -------------------------------------------------------------------------------

PanelTable::PanelTable() : block_(std::make_unique<PanelTableRow[]>(1)), size_(1) {
  // Even an empty table has its end row, so size_ is 1 while rowCount() is 0.
  block_[0] = endRow();
}

PanelTable::PanelTable(std::vector<PanelTableRow> rows)
    : block_(std::make_unique<PanelTableRow[]>(rows.size() + 1)), size_(rows.size() + 1) {
  // Only the elements are moved out; the vector keeps its size, so the next line still finds the
  // slot after the last row.
  std::move(rows.begin(), rows.end(), block_.get());
  block_[rows.size()] = endRow();
}

// The source is left with size 0, so its rowCount() is 0 and its null block is never read.
PanelTable::PanelTable(PanelTable&& other) noexcept
    : block_(std::move(other.block_)), size_(std::exchange(other.size_, 0)) {}

PanelTable& PanelTable::operator=(PanelTable&& other) noexcept {
  // Frees the rows held so far and leaves the source as empty as the move constructor does.
  block_ = std::move(other.block_);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

PanelTable::~PanelTable() = default;

// Counts the rows before the first end row, with size_ as the limit. Three rows are stored as a
// block of four and count as 3. The search runs anew on each call, so a row whose kind is changed
// to the end kind shortens the table.
std::size_t PanelTable::rowCount() const noexcept {
  const std::span<const PanelTableRow> block{block_.get(), size_};
  const auto end = std::find_if(block.begin(), block.end(),
                                [](const PanelTableRow& row) { return row.kind == kPanelKindEnd; });
  return static_cast<std::size_t>(end - block.begin());
}

std::span<PanelTableRow> PanelTable::rows() noexcept { return {block_.get(), rowCount()}; }

std::span<const PanelTableRow> PanelTable::rows() const noexcept {
  return {block_.get(), rowCount()};
}

// --- Creation and lookup -----------------------------------------------------------------------

void CTblCreate(CTblRef* table, std::span<const PDEControlDataSource> sources, std::int16_t count,
                ppd_file_t* ppd) {
  if (table == nullptr) return;
  // A negative count becomes 0 and a count beyond the sources is cut: 5 with three sources gives
  // 3. The result never exceeds `count`, so it fits the 16-bit field below.
  const std::size_t used =
      std::min(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)), sources.size());
  auto created = std::make_unique<CTbl>();
  created->rows.resize(used);
  created->count = static_cast<std::int16_t>(used);
  for (std::size_t i = 0; i < used; ++i) {
    const PDEControlDataSource& source = sources[i];
    PDEControlData& row = created->rows[i];
    row.id = source.id;
    row.control = source.control;
    row.kind = source.kind;
    row.key = source.key != nullptr ? cf::String::createWithUTF8(source.key) : nullptr;
    // Labels choose nothing, so they get no PPD option. A row without one can't get or set a
    // pop-up value later.
    if (ppd != nullptr && source.key != nullptr && source.kind != kControlKindStaticText) {
      row.ppdInfo = CreatePPDUIOption(ppd, source.key);
    }
    if (source.kind == kControlKindPopupButton) {
      // Constraints disable single items; the pop-up must not re-enable them on its own.
      if (auto* popUp = dynamic_cast<toolkit::NSPopUpButton*>(source.control)) {
        popUp->setAutoenablesItems(false);
      }
    }
  }
  // The old table is released only once the new one is complete, and through CTblRelease, so that
  // its PPD options are handed back too.
  CTblRelease(table);
  *table = std::move(created);
}

// Hands each row's PPD option to DeletePPDUIOption before the rows go. The reference is null
// afterwards, so a second call does nothing; row pointers taken earlier are invalid.
void CTblRelease(CTblRef* table) noexcept {
  if (table == nullptr || *table == nullptr) return;
  for (PDEControlData& row : (*table)->rows) DeletePPDUIOption(std::move(row.ppdInfo));
  table->reset();
}

// A null table counts as 0, so loops over the count need no check of their own.
std::int16_t PDEControlDataTblGetCount(const CTbl* table) noexcept {
  return table != nullptr ? table->count : 0;
}

// Returns a pointer into the table, valid until its release. The index is held against both count
// and the real number of rows, and null is returned outside them.
PDEControlData* PDEControlDataGetByIndex(CTbl* table, long index) noexcept {
  if (table == nullptr || index < 0 || index >= table->count ||
      static_cast<std::size_t>(index) >= table->rows.size()) {
    return nullptr;
  }
  return &table->rows[static_cast<std::size_t>(index)];
}

// Searches in index order, so the first row wins if an ID occurs twice.
PDEControlData* PDEControlDataGetByID(CTbl* table, std::int32_t id) noexcept {
  for (long i = 0; i < PDEControlDataTblGetCount(table); ++i) {
    PDEControlData* row = PDEControlDataGetByIndex(table, i);
    if (row != nullptr && row->id == id) return row;
  }
  return nullptr;
}

// Compares addresses. The two failures differ: 0 for a null table, -1 when no row has the control.
std::int32_t CTblGetID(const CTbl* table, const toolkit::NSObject* control) noexcept {
  if (table == nullptr) return 0;
  for (long i = 0; i < table->count && static_cast<std::size_t>(i) < table->rows.size(); ++i) {
    const PDEControlData& row = table->rows[static_cast<std::size_t>(i)];
    if (static_cast<const toolkit::NSObject*>(row.control) == control) return row.id;
  }
  return -1;
}

std::int32_t PDEControlDataID(const PDEControlData* row) noexcept {
  return row != nullptr ? row->id : 0;
}

// The string still belongs to the row; the caller only borrows it.
cf::String* PDEControlDataKey(const PDEControlData* row) noexcept {
  return row != nullptr ? row->key.get() : nullptr;
}

PPDUIOption* PDEControlDataPPDInfo(const PDEControlData* row) noexcept {
  return row != nullptr ? row->ppdInfo.get() : nullptr;
}

// A null row gives a value with all bits set instead of 0.
std::uint32_t PDEControlDataKind(const PDEControlData* row) noexcept {
  return row != nullptr ? row->kind : 0xFFFFFFFFU;
}

// --- Row state ---------------------------------------------------------------------------------

void PDEControlDataSetEnabled(PDEControlData* row, bool enable) {
  if (row == nullptr || row->control == nullptr) return;
  switch (row->kind) {
    case kControlKindStaticText:
      // A label is never disabled itself: it shows the state of its control by its colour.
      if (auto* text = controlAs<toolkit::NSTextField>(row)) {
        text->setTextColor(enable ? toolkit::NSColor::blackColor() : toolkit::NSColor::grayColor());
      }
      return;
    // These two kinds are left out of enabling and disabling altogether.
    case kControlKindGroupBox:
    case kControlKindDataBrowser:
      return;
    default:
      row->control->setEnabled(enable);
      return;
  }
}

// Asks the control itself. For a static text this says nothing about its grey or black colour,
// because PDEControlDataSetEnabled changes only the colour there.
bool PDEControlDataIsEnabled(const PDEControlData* row) noexcept {
  return row != nullptr && row->control != nullptr && row->control->isEnabled();
}

void mGetRadioItemNum(const toolkit::NSMatrix* matrix, long* columns, long* rows) noexcept {
  long c = matrix != nullptr ? matrix->numberOfColumns() : 0;
  long r = matrix != nullptr ? matrix->numberOfRows() : 0;
  // Accepts only a single row or column. A 2 by 2 matrix, like a null one, gives 0 and 0, which
  // the callers take as having no usable items.
  if (c != 1 && r != 1) c = r = 0;
  if (columns != nullptr) *columns = c;
  if (rows != nullptr) *rows = r;
}

// For pop-ups and radio groups this is the position of the selected item: the third gives 2 when
// zero-based and 3 otherwise. Other kinds return their own integer value, and zeroBased has no
// effect on them.
int PDEControlDataGetIntValue(const PDEControlData* row, bool zeroBased) {
  if (row == nullptr || row->control == nullptr) return -1;
  long index = -1;
  switch (row->kind) {
    case kControlKindPopupButton: {
      const auto* popUp = controlAs<toolkit::NSPopUpButton>(row);
      if (popUp == nullptr || row->ppdInfo == nullptr) return -1;
      index = popUp->indexOfSelectedItem();
      break;
    }
    case kControlKindRadioGroup: {
      const auto* matrix = controlAs<toolkit::NSMatrix>(row);
      if (matrix == nullptr) return -1;
      const RadioShape shape = radioShape(*matrix);
      if (!shape.oneDimensional()) return -1;
      // Reads along the side that holds the items, as RadioShape::cell does.
      index = shape.rows > 1 ? matrix->selectedRow() : matrix->selectedColumn();
      break;
    }
    default:
      return row->control->intValue();
  }
  // With an index of -1 for no selection, the result is -1 when zero-based and 0 otherwise.
  return static_cast<int>(zeroBased ? index : index + 1);
}

void PDEControlDataSetIntValue(PDEControlData* row, int value, bool zeroBased) {
  if (row == nullptr || row->control == nullptr) return;
  // Undoes the shift made by PDEControlDataGetIntValue: value 3 means index 2 unless zeroBased is
  // set. Only the two item kinds use it; the default case passes the value on unchanged.
  const long index = zeroBased ? value : static_cast<long>(value) - 1;
  switch (row->kind) {
    case kControlKindPopupButton:
      // A pop-up without a PPD option is left alone, matching the getter, which gives -1 for it.
      if (auto* popUp = controlAs<toolkit::NSPopUpButton>(row); popUp != nullptr && row->ppdInfo) {
        popUp->selectItemAtIndex(index);
      }
      return;
    case kControlKindRadioGroup:
      if (auto* matrix = controlAs<toolkit::NSMatrix>(row)) {
        const RadioShape shape = radioShape(*matrix);
        if (!shape.oneDimensional()) return;
        if (shape.rows > 1) {
          matrix->selectCellAtRow(index, 0);
        } else {
          matrix->selectCellAtRow(0, index);
        }
      }
      return;
    default:
      row->control->setIntValue(value);
      return;
  }
}

// -1 means the kind has no items or its control doesn't fit, while 0 is a real but empty list. A
// loop from 1 to the count runs zero times in both cases.
long PDEControlDataItemGetCount(const PDEControlData* row) {
  if (row == nullptr) return -1;
  switch (row->kind) {
    case kControlKindPopupButton: {
      const auto* popUp = controlAs<toolkit::NSPopUpButton>(row);
      return popUp != nullptr ? popUp->numberOfItems() : -1;
    }
    case kControlKindRadioGroup: {
      const auto* matrix = controlAs<toolkit::NSMatrix>(row);
      if (matrix == nullptr) return -1;
      const RadioShape shape = radioShape(*matrix);
      return shape.oneDimensional() ? shape.count() : -1;
    }
    default:
      return -1;
  }
}

// Items count from 1, and an item that doesn't exist is reported as disabled.
bool PDEControlDataItemIsEnabled(const PDEControlData* row, long item) {
  const std::optional<long> found = itemIndex(item);
  if (row == nullptr || !found) return false;
  const long index = *found;
  switch (row->kind) {
    case kControlKindPopupButton: {
      const auto* popUp = controlAs<toolkit::NSPopUpButton>(row);
      const toolkit::NSMenuItem* menuItem = popUp != nullptr ? popUp->itemAtIndex(index) : nullptr;
      return menuItem != nullptr && menuItem->isEnabled();
    }
    case kControlKindRadioGroup: {
      const auto* matrix = controlAs<toolkit::NSMatrix>(row);
      if (matrix == nullptr) return false;
      const RadioShape shape = radioShape(*matrix);
      const toolkit::NSCell* cell = shape.oneDimensional() ? shape.cell(*matrix, index) : nullptr;
      return cell != nullptr && cell->isEnabled();
    }
    default:
      return false;
  }
}

// Changes one item and leaves the rest of the control as it is. Numbers are read as in
// PDEControlDataItemIsEnabled, and a missing item is skipped silently.
void PDEControlDataItemSetEnabled(PDEControlData* row, long item, bool enable) {
  const std::optional<long> found = itemIndex(item);
  if (row == nullptr || !found) return;
  const long index = *found;
  switch (row->kind) {
    case kControlKindPopupButton:
      if (const auto* popUp = controlAs<toolkit::NSPopUpButton>(row)) {
        if (toolkit::NSMenuItem* menuItem = popUp->itemAtIndex(index)) menuItem->setEnabled(enable);
      }
      return;
    case kControlKindRadioGroup:
      if (const auto* matrix = controlAs<toolkit::NSMatrix>(row)) {
        const RadioShape shape = radioShape(*matrix);
        toolkit::NSCell* cell = shape.oneDimensional() ? shape.cell(*matrix, index) : nullptr;
        if (cell != nullptr) cell->setEnabled(enable);
      }
      return;
    default:
      return;
  }
}

void mEnableALL(CTbl* table) {
  for (long i = 0; i < PDEControlDataTblGetCount(table); ++i) {
    PDEControlData* row = PDEControlDataGetByIndex(table, i);
    PDEControlDataSetEnabled(row, true);
    // Automatic enabling was switched off in CTblCreate, so pop-up items disabled one by one must
    // be enabled again one by one. A radio group gets only the call on its matrix above.
    if (PDEControlDataKind(row) == kControlKindPopupButton) {
      const long items = PDEControlDataItemGetCount(row);
      for (long item = 1; item <= items; ++item) PDEControlDataItemSetEnabled(row, item, true);
    }
  }
}

}  // namespace vezel4::panelkit
