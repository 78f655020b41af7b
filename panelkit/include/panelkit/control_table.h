#pragma once
// The three per-panel tables and the operations on control-table rows.
//
// 1. The panel table (PanelTable of PanelTableRow): one row per control that shows or stores a
//    value, with its storage key and label key, followed by the end row. The control binding and
//    the job ticket walk it up to the end row.
// 2. The control table (CTbl of PDEControlData): one row per PPD-backed control and per label
//    that belongs to one, with a numeric control ID, the control kind as a four-character code
//    and the row's own PPDUIOption. The constraint engine and the job ticket work on it.
// 3. The PPD key table (PPDKeyTableRow, static data per panel): which control ID shows which
//    PPD option, and its related controls.
//
// Controls are borrowed: they are the panel's nib outlets and must outlive the tables. Row state
// (selection, enabled flags, text colour) lives in the controls; the control table keeps no
// values of its own. Every operation accepts a null table or row and then does nothing, or
// answers null, false or -1 (each function says which).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "cf/string.h"
#include "cupsapi/ppd_types.h"
#include "host/system.h"
#include "panelkit/ppd_option.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"

namespace vezel4::panelkit {

struct RelatedControls;

// --- Panel table -------------------------------------------------------------------------------

// Kinds of panel-table rows.
inline constexpr std::int16_t kPanelKindStaticText = 2;
inline constexpr std::int16_t kPanelKindPopUpButton = 3;
inline constexpr std::int16_t kPanelKindCheckBox = 4;
inline constexpr std::int16_t kPanelKindRadioMatrix = 5;
inline constexpr std::int16_t kPanelKindEditText = 6;
inline constexpr std::int16_t kPanelKindEnd = -1;  // 0xFFFF: the end row

struct PanelTableRow {
  // The control (a nib outlet, borrowed): an NSTextField for static and edit text, an
  // NSPopUpButton, an NSButton check box or an NSMatrix; null when the outlet is missing.
  toolkit::NSControl* control = nullptr;
  std::int16_t kind = 0;
  // The PPD option keyword or print-settings key under which the value is stored (ASCII,
  // NUL-terminated, static storage); null for static text.
  const char* settingKey = nullptr;
  // Localisation key of the control's label or title, also reported among the panel's supported
  // PPD option keys; null where the control has no label of its own.
  cf::StringRef labelKey;
  cf::StringRef value;     // the current value; null until set
  bool withColon = false;  // static text only: ":" follows the localised label
};

// A panel table: the rows and the end row (control null, kind kPanelKindEnd) in one owned block.
// Every walk stops at the first row of kind kPanelKindEnd, so a row of that kind given among the
// rows ends the table there.
//
// Row addresses are stable: the block is allocated once, when the table is made, and its rows
// never move while the table lives. A table is never copied; a move hands the block over, so the
// rows keep their addresses in the table moved to. A pointer to a row (a text field keeps one)
// stays valid as long as the table that holds the row. A table moved from has no rows and no
// block (data() is null) until another table is moved into it.
class PanelTable {
 public:
  PanelTable();
  explicit PanelTable(std::vector<PanelTableRow> rows);
  PanelTable(const PanelTable&) = delete;
  PanelTable& operator=(const PanelTable&) = delete;
  PanelTable(PanelTable&& other) noexcept;
  PanelTable& operator=(PanelTable&& other) noexcept;
  ~PanelTable();

  // The rows before the first end row.
  [[nodiscard]] std::span<PanelTableRow> rows() noexcept;
  [[nodiscard]] std::span<const PanelTableRow> rows() const noexcept;
  // The block itself, end row included.
  [[nodiscard]] PanelTableRow* data() noexcept { return block_.get(); }
  [[nodiscard]] const PanelTableRow* data() const noexcept { return block_.get(); }

 private:
  // The number of rows before the first end row.
  [[nodiscard]] std::size_t rowCount() const noexcept;

  std::unique_ptr<PanelTableRow[]> block_;
  std::size_t size_ = 0;  // rows in the block, the end row included
};

// --- Control table -----------------------------------------------------------------------------

// Control kinds: four ASCII characters, the first in the most significant byte.
inline constexpr std::uint32_t kControlKindPopupButton = host::fourCharCode("popb");
inline constexpr std::uint32_t kControlKindRadioGroup = host::fourCharCode("rgrp");
inline constexpr std::uint32_t kControlKindCheckBox = host::fourCharCode("cbox");
inline constexpr std::uint32_t kControlKindStaticText = host::fourCharCode("stxt");
inline constexpr std::uint32_t kControlKindEditText = host::fourCharCode("etxt");
inline constexpr std::uint32_t kControlKindEditUnicodeText = host::fourCharCode("eutx");
inline constexpr std::uint32_t kControlKindGroupBox = host::fourCharCode("grpb");
inline constexpr std::uint32_t kControlKindDataBrowser = host::fourCharCode("datb");
inline constexpr std::uint32_t kControlKindIcon = host::fourCharCode("icon");

// A source row of CTblCreate.
struct PDEControlDataSource {
  std::int16_t id = 0;                    // control ID, unique within the panel
  toolkit::NSControl* control = nullptr;  // borrowed
  std::uint32_t kind = 0;                 // a kControlKind… code
  const char* key = nullptr;  // PPD option keyword (UTF-8; a label carries its control's); or null
};

// A control-table row. The row owns its ppdInfo; the control is borrowed.
struct PDEControlData {
  std::int32_t id = 0;
  toolkit::NSControl* control = nullptr;
  std::uint32_t kind = 0;
  cf::StringRef key;
  PPDUIOptionRef ppdInfo;  // the row's option, set up at creation; null when the PPD lacks it
};

// The control table (mCTLtableRef): the rows and their number.
struct CTbl {
  std::vector<PDEControlData> rows;
  std::int16_t count = 0;
};
using CTblRef = std::unique_ptr<CTbl>;

// --- PPD key table -----------------------------------------------------------------------------

// A row of a panel's static PPD key table (SetupPPDKeyTable<Panel>); the table ends with a row
// whose key is empty.
struct PPDKeyTableRow {
  char key[41] = {};                         // PPD option keyword, at most 40 characters
  std::int32_t controlID = 0;                // id of the control-table row showing the option
  const RelatedControls* related = nullptr;  // its related controls (static data), or none
};

// The row of the option `keyword` (a named constant, where a literal would be spelt twice):
// the keyword's first 40 characters, a PPD keyword's most.
[[nodiscard]] constexpr PPDKeyTableRow ppdKeyRow(std::string_view keyword, std::int32_t controlID,
                                                 const RelatedControls* related) noexcept {
  PPDKeyTableRow row;
  keyword.copy(row.key, sizeof row.key - 1);
  row.controlID = controlID;
  row.related = related;
  return row;
}

// --- Creation and lookup -----------------------------------------------------------------------

// Builds *table (replacing what it held) from the first `count` source rows (no more than
// `sources` has; a negative count makes an empty table). Each row copies id, control, kind and
// key; with a PPD, a row with a key whose kind is not static text gets
// CreatePPDUIOption(ppd, key) (null, with its log line, when the PPD lacks the option); a pop-up
// row's automatic item enabling is switched off. Nothing happens for a null `table`.
void CTblCreate(CTblRef* table, std::span<const PDEControlDataSource> sources, std::int16_t count,
                ppd_file_t* ppd);
// Frees the rows and their records and resets *table; null is ignored.
void CTblRelease(CTblRef* table) noexcept;

// The number of rows; 0 for no table.
[[nodiscard]] std::int16_t PDEControlDataTblGetCount(const CTbl* table) noexcept;
// The row at `index` (borrowed); null for no table or an index outside 0 … count − 1.
[[nodiscard]] PDEControlData* PDEControlDataGetByIndex(CTbl* table, long index) noexcept;
// The first row with `id`, or null.
[[nodiscard]] PDEControlData* PDEControlDataGetByID(CTbl* table, std::int32_t id) noexcept;
// The id of the first row whose control is `control` (identity); -1 when none; 0 for no table.
[[nodiscard]] std::int32_t CTblGetID(const CTbl* table, const toolkit::NSObject* control) noexcept;

// Row fields; for a null row 0, null, null and 0xFFFFFFFF.
[[nodiscard]] std::int32_t PDEControlDataID(const PDEControlData* row) noexcept;
[[nodiscard]] cf::String* PDEControlDataKey(const PDEControlData* row) noexcept;
[[nodiscard]] PPDUIOption* PDEControlDataPPDInfo(const PDEControlData* row) noexcept;
[[nodiscard]] std::uint32_t PDEControlDataKind(const PDEControlData* row) noexcept;

// --- Row state ---------------------------------------------------------------------------------

// Enables or disables the row's control by kind: static text turns black (enabled) or gray and
// stays enabled; group boxes and data browsers ignore it; every other kind setEnabled.
void PDEControlDataSetEnabled(PDEControlData* row, bool enable);
// The control's isEnabled; false for a null row or control.
[[nodiscard]] bool PDEControlDataIsEnabled(const PDEControlData* row) noexcept;

// The row's value. Pop-up: the selected item's index, only with a ppdInfo (else -1). Radio
// group: the selected cell's index along its one row or column (-1 for a matrix that is not one
// row or one column). For these two the result is one more when `zeroBased` is false, so no
// selection reads as -1 or 0. Any other kind: the control's intValue, unadjusted. -1 for a null
// row or control, or a control that is not of its row's kind.
[[nodiscard]] int PDEControlDataGetIntValue(const PDEControlData* row, bool zeroBased);
// Sets the value (value − 1 when not zeroBased, for pop-ups and radio groups): a pop-up selects
// that item (only with a ppdInfo); a radio group selects the cell along its row or column (not
// for a matrix that is not one row or one column); any other kind setIntValue(value).
void PDEControlDataSetIntValue(PDEControlData* row, int value, bool zeroBased);

// Number of items: a pop-up's menu items, a one-row or one-column radio group's cells; -1
// otherwise (other kinds, other matrices, a null row).
[[nodiscard]] long PDEControlDataItemGetCount(const PDEControlData* row);
// Whether item `item` (numbered from 1; 0 is taken as 1, a negative number names no item) is
// enabled; false when there is no such item or the kind has no items.
[[nodiscard]] bool PDEControlDataItemIsEnabled(const PDEControlData* row, long item);
// Enables or disables item `item` (numbered as above); nothing when there is no such item.
void PDEControlDataItemSetEnabled(PDEControlData* row, long item, bool enable);

// The number of columns and rows of a radio matrix, both 0 unless it has exactly one row or
// exactly one column (null matrix: both 0). Either output may be null.
void mGetRadioItemNum(const toolkit::NSMatrix* matrix, long* columns, long* rows) noexcept;

// Enables every row (static text turns black) and every item of every pop-up, in index order.
void mEnableALL(CTbl* table);

}  // namespace vezel4::panelkit
