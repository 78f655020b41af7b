#pragma once
// The UIConstraints engine: a panel's copy of the PPD's constraint records, the selection of
// those that touch the panel, and the update pass that keeps the panel's controls consistent with
// them on every refresh.
//
// A constraint record (libcups ppd_const_t: option1, choice1, option2, choice2, each char[41])
// says: while option1 has the value choice1, choice2 of option2 is not allowed; an empty choice2
// forbids every choice of option2.
//
// Calling order, per panel:
//   creation     UIConstraintsPPDInitializeArgument(ppd, &CstList), then
//                mPPDCstTable = CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable,
//                &mPPDCstTableCount, &CstList)
//   refresh      only while mPPDCstTable is set: mEnableALL(control table), then
//                UpdateUIConstraintsPPDArgument(mPPDCstTable, mPPDCstTableCount, keyTable,
//                keyRows, control table, mOVSession)
//   destruction  ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&CstList), then
//                UIConstraintsPPDFinalize(&CstList)
// (The "Constrainst" spelling of the creation and release names is the system's.)
//
// Ownership: the list owns its copy of the records and its chain of selection nodes, each node
// its local array; the array handed out by the selection is borrowed from its node and stays
// valid until the release. Controls are borrowed from the control table. The engine never shows
// a message; its trace lines go to the switched-off trace facility.

#include <cstdint>
#include <memory>
#include <vector>

#include "cf/string.h"
#include "cupsapi/ppd_types.h"

namespace vezel4::panelkit {

struct CTbl;
struct OVSession;
struct PDEControlData;
struct PPDKeyTableRow;

// Results of the engine's operations.
inline constexpr std::int32_t kUIConstraintsNoErr = 0;
inline constexpr std::int32_t kUIConstraintsParamErr = -50;

// The selection flags one bit per constraint index: records beyond the first 4096 of a PPD are
// never selected.
inline constexpr std::int32_t kMaxSelectableUIConstraints = 4096;

// The most related-control IDs the related-controls rule uses of one record.
inline constexpr std::int32_t kMaxRelatedControls = 16;

// One selection made for a panel: a node of the list's doubly linked chain. The chain owns each
// node through the previous node's `next`; `self` and `previous` only point.
struct UIConstraintsListLocalCtrl {
  UIConstraintsListLocalCtrl* self = nullptr;
  UIConstraintsListLocalCtrl* previous = nullptr;
  std::unique_ptr<UIConstraintsListLocalCtrl> next;
  std::unique_ptr<ppd_const_t[]> localConstraints;  // the records picked for the panel
};

// A panel's copy of every constraint record of the PPD (in PPD order) and its selections.
struct UIConstraintsList {
  std::int32_t iNumOfUIConstraints = 0;
  std::unique_ptr<ppd_const_t[]> ppdConstT;
  std::int32_t iNumOfLocalAlloc = 0;
  std::unique_ptr<UIConstraintsListLocalCtrl> pTopOfLocalCtrl;
};

// The labels that follow a control into the disabled state: the first `count` control IDs of
// `IDs` (static data, followed by -1; at most kMaxRelatedControls are used).
struct RelatedControls {
  std::int32_t count = 0;
  const std::int32_t* IDs = nullptr;
};

// One pair of the per-pass option-value cache: an option keyword and the value the pass found
// for it, each a copy of at most 41 bytes of UTF-8. A value too long for that is kept as no
// value: it is longer than any choice keyword and matches none.
struct UIConstraintsCachedValue {
  cf::StringRef option;
  cf::StringRef value;
};

// The option-value cache of one update pass: newest pair first. The pass owns it and its strings.
struct UIConstraintsValueCache {
  std::vector<UIConstraintsCachedValue> pairs;
};

// Copies every constraint record of `ppd`, in PPD order, into `list` (which must not hold a copy
// yet). A PPD without constraints leaves the list empty. kUIConstraintsNoErr;
// kUIConstraintsParamErr when either argument is null.
std::int32_t UIConstraintsPPDInitializeArgument(const ppd_file_t* ppd, UIConstraintsList* list);

// Selects for a panel the copied records that name one of the options of `keyTable` (rows up to
// the first row with an empty key) as option1 or option2, compared exactly; only the first
// kMaxSelectableUIConstraints records can be selected. Appends a node holding the selected
// records in PPD order to the list's chain, stores their number in *count and returns the node's
// array (borrowed from the list; a distinct non-null empty array when nothing is selected). Null
// for a null list, with *count untouched. `count` may be null.
[[nodiscard]] ppd_const_t* CreateUIConstrainstPPDListForEveryUserPaneArgument(
    const PPDKeyTableRow* keyTable, std::int32_t* count, UIConstraintsList* list);

// One update pass: with a new cache, the implement step over all `count` records, then for each
// control of `table` in index order that is not static text the single-choice rule (vDisableBody)
// and the related-controls rule (over the first `keyRows` rows of `keyTable`); the cache is
// released at the end. The implement step's result.
std::int32_t UpdateUIConstraintsPPDArgument(const ppd_const_t* constraints, std::int32_t count,
                                            const PPDKeyTableRow* keyTable, std::int32_t keyRows,
                                            CTbl* table, OVSession* session);

// The implement step: evaluates every record against the current option values (the cache, then
// the model dictionary, then for "PageSize" the document's paper, then the PPD's current choice)
// and, for each record in force, disables the target choice of the first control of `table` that
// shows option2. A record whose option1 no option record can be set up for (not in the PPD, no
// choices, an unmarked "InputSlot") is skipped. `cache` is the pass's cache (in/out): a value
// found in the dictionary or the document goes in front, and a pair already there wins for the
// rest of the pass, also over what the pass itself stores; null gives the call a cache of its
// own. keyTable and keyRows are those of the pass (the step does not read them). Does nothing
// without the dialog's PPD. kUIConstraintsNoErr.
std::int32_t UpdateUIConstraintsPPDImplementArgument(
    const ppd_const_t* constraints, std::int32_t count, const PPDKeyTableRow* keyTable,
    std::int32_t keyRows, CTbl* table, UIConstraintsValueCache* cache, OVSession* session);

// Disables, for a record in force, choice2 of `control` (or the whole control for an empty
// choice2 and for kinds other than check box, pop-up and radio group; images are left alone),
// moving a pop-up or radio group off a stored value equal to choice2 to its first enabled item,
// flipping a check box off a stored choice2, and storing the new value
// (PDECustomSetJobTicketWithArgument). A check box target always ends disabled.
void UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlData* control, ppd_file_t* ppd,
                                                        const ppd_const_t* record,
                                                        OVSession* session);

// Disables the related controls of a disabled `control`: the first RelatedControls IDs (at most
// kMaxRelatedControls) of the first of the `keyRows` rows of `keyTable` whose controlID is the
// control's ID, each looked up in `table` (IDs not in the table are skipped). Nothing for a null
// or enabled control or a row without related controls.
void UIConstraintsPPDDisableRelatedControl(CTbl* table, PDEControlData* control,
                                           const PPDKeyTableRow* keyTable, std::int32_t keyRows);

// The single-choice rule: a control with exactly one enabled item (of items 1 … item count) is
// disabled as a whole. Controls without items, and pop-ups with no enabled item, are untouched.
void vDisableBody(PDEControlData* control);

// Frees the list's selection nodes with their arrays (at most iNumOfLocalAlloc, stopping at a
// null next link) and empties the chain. kUIConstraintsNoErr, also for a null list. Arrays handed
// out by the selection are invalid afterwards.
std::int32_t ReleaseUIConstrainstPPDListForEveryUserPaneArgument(UIConstraintsList* list);

// Frees the list's copy of the records. kUIConstraintsNoErr; kUIConstraintsParamErr for a null
// list.
std::int32_t UIConstraintsPPDFinalize(UIConstraintsList* list);

}  // namespace vezel4::panelkit
