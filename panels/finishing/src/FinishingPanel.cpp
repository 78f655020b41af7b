/*
 * Holds the constant data that describes the Finishing page and hands it to the panel skeleton,
 * which this class derives from. The numeric ID ties a PPD key row to its control source row, and
 * the outlet name ties a source row to a panel row and to a pointer visited in connectOutlets.
 * FinishingPanelDefinition gathers the three tables, and the constructor passes it to the base
 * class. The links are plain strings and numbers, so a changed control must be changed in each
 * place that mentions it.
 */
#include "FinishingPanel.h"

#include "finishing/finishing_tables.h"

namespace vezel4::finishing {
namespace {

using panelkit::checkBoxRow;
using panelkit::kControlKindCheckBox;
using panelkit::kControlKindPopupButton;
using panelkit::kControlKindStaticText;
using panelkit::labelRow;
using panelkit::popUpRow;
using panelkit::RelatedControls;

// Each pop-up's related control: its label, which turns gray when the pop-up is disabled. The
// check boxes have none.
constexpr std::int32_t si32RelatedOutputBin[] = {354, -1};
// A label's ID is its pop-up's ID plus 50: Binding has pop-up 305, so its list holds 355. The -1
// stands after the last ID.
constexpr std::int32_t si32RelatedBinding[] = {355, -1};
constexpr std::int32_t si32RelatedCombination[] = {356, -1};
constexpr std::int32_t si32RelatedStaple[] = {357, -1};
constexpr std::int32_t si32RelatedPunch[] = {358, -1};
constexpr std::int32_t si32RelatedFold[] = {359, -1};

// The 1 counts the IDs before the -1, so a list that grows to two controls needs a 2 here.
constexpr RelatedControls stRelatedOutputBin{1, si32RelatedOutputBin};
constexpr RelatedControls stRelatedBinding{1, si32RelatedBinding};
constexpr RelatedControls stRelatedCombination{1, si32RelatedCombination};
constexpr RelatedControls stRelatedStaple{1, si32RelatedStaple};
constexpr RelatedControls stRelatedPunch{1, si32RelatedPunch};
constexpr RelatedControls stRelatedFold{1, si32RelatedFold};

// The panel table: the controls in the page's order, then the pop-ups' labels.
constexpr panelkit::PanelRowSpec FinishingPanelRows[] = {
    checkBoxRow("ovcollateCheckBox", "OVCollate"),
    checkBoxRow("offsetCheckBox", "Offset"),
    checkBoxRow("ovduplexCheckBox", "OVDuplex"),
    popUpRow("outputBinPopUp", "OutputBin"),
    popUpRow("bindingPopUp", "Binding"),
    popUpRow("combinationPopUp", "Combination"),
    popUpRow("staplePopUp", "Staple"),
    popUpRow("punchPopUp", "Punch"),
    popUpRow("foldPopUp", "Fold"),
    checkBoxRow("centerEraseCheckBox", "CenterErase"),
    labelRow("outputBinStaticText", "OutputBin"),
    labelRow("bindingStaticText", "Binding"),
    labelRow("combinationStaticText", "Combination"),
    labelRow("stapleStaticText", "Staple"),
    labelRow("punchStaticText", "Punch"),
    labelRow("foldStaticText", "Fold"),
};

}  // namespace

// Defined outside the unnamed namespace because the header declares it extern for other
// translation units. One row too many does not compile, but one too few does: with the count
// raised to 11 and no row added, the rows at index 10 and 11 would both be value-initialised like
// the end row.
const panelkit::PPDKeyTableRow SetupPPDKeyTableFinishing[kSetupPPDKeyTableFinishingRows + 1] = {
    {"OVCollate", 300, nullptr},
    {"Offset", 301, nullptr},
    {"OVDuplex", 302, nullptr},
    {"OutputBin", 304, &stRelatedOutputBin},
    {"Binding", 305, &stRelatedBinding},
    {"Combination", 306, &stRelatedCombination},
    {"Staple", 307, &stRelatedStaple},
    {"Punch", 308, &stRelatedPunch},
    {"Fold", 309, &stRelatedFold},
    {"CenterErase", 310, nullptr},
    {},
};

// The count of 16 is four check boxes, six pop-ups and six labels. Since a label repeats its
// pop-up's keyword, the keyword alone does not pick out one row: Staple appears with ID 307 and
// again with 357, the ID listed in si32RelatedStaple.
const panelkit::ControlSourceSpec FinishingControlSources[kFinishingControlSourceCount + 1] = {
    {300, "ovcollateCheckBox", kControlKindCheckBox, "OVCollate"},
    {301, "offsetCheckBox", kControlKindCheckBox, "Offset"},
    {302, "ovduplexCheckBox", kControlKindCheckBox, "OVDuplex"},
    {304, "outputBinPopUp", kControlKindPopupButton, "OutputBin"},
    {354, "outputBinStaticText", kControlKindStaticText, "OutputBin"},
    {305, "bindingPopUp", kControlKindPopupButton, "Binding"},
    {355, "bindingStaticText", kControlKindStaticText, "Binding"},
    {306, "combinationPopUp", kControlKindPopupButton, "Combination"},
    {356, "combinationStaticText", kControlKindStaticText, "Combination"},
    {307, "staplePopUp", kControlKindPopupButton, "Staple"},
    {357, "stapleStaticText", kControlKindStaticText, "Staple"},
    {308, "punchPopUp", kControlKindPopupButton, "Punch"},
    {358, "punchStaticText", kControlKindStaticText, "Punch"},
    {309, "foldPopUp", kControlKindPopupButton, "Fold"},
    {359, "foldStaticText", kControlKindStaticText, "Fold"},
    {310, "centerEraseCheckBox", kControlKindCheckBox, "CenterErase"},
    {},
};

namespace {

// Designated initialisers must stay in the order in which PanelDefinition declares its members.
// Both counts leave out the end row: 16 of 17 source rows and 10 of 11 key rows.
// FinishingPanelRows has no end row, and no count is set for it here.
constexpr panelkit::PanelDefinition FinishingPanelDefinition{
    .bundleName = "FinishingPanel",
    .panelKind = "local.orvane.print.pde.vezel4.Finishing",
    .actionSelector = "FinishingAction:",
    .log = {.updateUI = "[Finishing]updateUI",
            .restoreValues = "[Finishing]restoreValuesAndReturnError",
            .summaryInfo = "[Finishing]summaryInfo"},
    .panelRows = FinishingPanelRows,
    .controlSources = FinishingControlSources,
    .controlSourceCount = kFinishingControlSourceCount,
    .ppdKeyTable = SetupPPDKeyTableFinishing,
    .ppdKeyTableRows = kSetupPPDKeyTableFinishingRows,
};

}  // namespace

// The definition has static storage, so it is still there for as long as a panel may need it.
FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept
    : PanelSkeleton(FinishingPanelDefinition) {}

// Pairs each outlet name with the member that holds the control. The strings must match those in
// FinishingPanelRows and FinishingControlSources exactly, and the compiler cannot check that, so a
// renamed outlet has to change in all three places.
void FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::connectOutlets(
    panelkit::OutletVisitor& visit) {
  visit("ovcollateCheckBox", ovcollateCheckBox);
  visit("offsetCheckBox", offsetCheckBox);
  visit("ovduplexCheckBox", ovduplexCheckBox);
  // The tables put this check box after Fold. Each call names its outlet, so nothing in this
  // function relies on the tables' order.
  visit("centerEraseCheckBox", centerEraseCheckBox);
  visit("outputBinPopUp", outputBinPopUp);
  visit("bindingPopUp", bindingPopUp);
  visit("combinationPopUp", combinationPopUp);
  visit("staplePopUp", staplePopUp);
  visit("punchPopUp", punchPopUp);
  visit("foldPopUp", foldPopUp);
  visit("outputBinStaticText", outputBinStaticText);
  visit("bindingStaticText", bindingStaticText);
  visit("combinationStaticText", combinationStaticText);
  visit("stapleStaticText", stapleStaticText);
  visit("punchStaticText", punchStaticText);
  visit("foldStaticText", foldStaticText);
}

}  // namespace vezel4::finishing
