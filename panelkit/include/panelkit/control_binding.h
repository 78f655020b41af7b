#pragma once
// Control binding: filling a panel's controls from the PPD and the bundle's strings, giving
// every row its default, moving values between a row and its control, the display text of a
// control's value for the dialog's summary, and the keys the panel reports to the host.
//
// Values of a row, as stored in the settings:
//   pop-up button  the PPD choice keyword of the selected item (the item's represented object)
//   check box      "True" (on) or "False" (off)
//   radio matrix   "public" (first cell) or "private" (second cell)
//   edit text      the field's text
//   static text    none
//
// Problems are logged (NSLog) and skipped; nothing stops the panel. Every function accepts null
// arguments. Rows whose control is missing or not of the row's kind are skipped.

#include <string_view>

#include "cf/cf.h"
#include "cupsapi/ppd_types.h"
#include "panelkit/control_table.h"

namespace vezel4::panelkit {

// Fills every control of the table, in row order. Labels come from the default strings table of
// the bundle with `bundleIdentifier` (the panel kind); a key the table lacks gives the key
// itself, as the bundle's lookup does, so a label is missing only when no such bundle is loaded.
//   static text  with a labelKey: the label (with withColon, the bundle's "LabelColon" appended,
//                ":" when its tables lack the key); missing → log
//                "init StaticText Error!" and make the control visible
//   pop-up       with a settingKey: all items removed; no such PPD option → log
//                "init Popup Error!" and hide the control; else one item per choice in PPD order,
//                titled with its translation text (UTF-8; empty when it is none), its keyword
//                (ASCII) as represented object: item i is choice i, also when choices share a
//                title
//   check box    with a labelKey: the title; missing → log "init CheckBox Error!" and hide it
//   radio matrix first and second cells titled "UserTypePublic" and "UserTypePrivate"; either
//                missing → log "init RadioButton Error!" and make the control visible
//   edit text    the empty text
void initializeUI(ppd_file_t* ppd, PanelTable* table, std::string_view bundleIdentifier);

// Gives every row its default and shows it: the PPD default choice of its settingKey, else
// "public" (radio matrix), "" (edit text), "False" (check box), none (other kinds).
void setDefaults(ppd_file_t* ppd, PanelTable* table);

// A new string with the default choice of option `key` (decoded as Mac Roman), or null for a
// null PPD or key, or an option not in the PPD.
[[nodiscard]] cf::StringRef getDefaultValueFromPPD(ppd_file_t* ppd, const char* key);

// Shows `value` in the row's control: 0, or 1 (with a log line, the control left as it was)
// when the value does not fit it. A null row or value gives 0 and shows nothing.
//   pop-up       selects the item whose represented object equals the value; none → log
//                "[PopUp] index is Not Found", 1
//   check box    "True" on, "False" off; else log "[CheckBox] Error!", 1
//   radio matrix "public" row 0, "private" row 1, in the currently selected column (so nothing
//                changes while no cell is selected); else log "[RadioButton] Error!", 1
//   edit text    the text becomes the value
int setPPDValueToControl(PanelTableRow* row, const cf::String* value);

// The control's value in the forms above (a new string), or null: pop-up with nothing selected,
// check box in the mixed state (or an unknown state, logged as "Error!(<state>)"), radio matrix
// with a selected row other than -1, 0 or 1, static text and unknown kinds.
[[nodiscard]] cf::StringRef getPPDValueFromControl(const PanelTableRow* row);

// The translation text (UTF-8) of the first choice of `option` whose keyword (ASCII) equals
// `choice` exactly; null for no option or no match.
[[nodiscard]] cf::StringRef getLocalizeValueFromPPD(ppd_file_t* ppd, const char* option,
                                                    const cf::String* choice);

// The display text of the control's current value: a pop-up's selected title; an edit text's
// text; a check box's translation text of choice "True" (on) or "False" (off) of its settingKey,
// or "On"/"Off" when the option has no such choice; null in the mixed state and for other kinds.
[[nodiscard]] cf::StringRef getLocalizeValueFromControl(const PanelTableRow* row, ppd_file_t* ppd);

// A new array with the labelKey of every row that is not static text and has one, in row order
// (the host's supportedPPDOptionKeys); empty for no table.
[[nodiscard]] cf::MutableArrayRef CustomSupportedPPDOptionKeys(const PanelTable* table);

// The index of the first row whose control is `control` (identity); -1 when none, or for a
// null table or control.
[[nodiscard]] long searchTableIndex(const PanelTable* table,
                                    const toolkit::NSObject* control) noexcept;

// Whether the PPD is of a model that allows administrator mode: no PPD is.
[[nodiscard]] bool checkPPDModelName(const ppd_file_t* ppd) noexcept;

}  // namespace vezel4::panelkit
