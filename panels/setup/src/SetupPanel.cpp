/*
 * Describes seven pop-ups and their labels in constant tables and passes them to the PanelSkeleton
 * base as one PanelDefinition. An option's keyword links its rows in the panel table, the control
 * sources and the PPD key table, and numeric IDs link a control source to its PPD key row and its
 * related label. The class itself adds only a constructor and connectOutlets, which pairs the
 * outlet names of the tables with the members that hold the controls. A new or renamed option
 * therefore has to be changed in the tables, their row counts and connectOutlets together.
 */
#include "SetupPanel.h"

#include "setup/setup_tables.h"

namespace vezel4::setup {
namespace {

using panelkit::kControlKindPopupButton;
using panelkit::kControlKindStaticText;
using panelkit::labelRow;
using panelkit::popUpRow;
using panelkit::RelatedControls;

// Each pop-up's related control: its label, which turns gray when the pop-up is disabled.
constexpr std::int32_t si32RelatedMediaType[] = {150, -1};
constexpr std::int32_t si32RelatedFrontCoverPage[] = {151, -1};
constexpr std::int32_t si32RelatedFrontCoverTray[] = {152, -1};
constexpr std::int32_t si32RelatedBackCoverPage[] = {153, -1};
constexpr std::int32_t si32RelatedBackCoverTray[] = {154, -1};
constexpr std::int32_t si32RelatedOhpInterleave[] = {155, -1};
constexpr std::int32_t si32RelatedOhpOpTray[] = {156, -1};

// The count 1 leaves out the -1 that ends the list. These constants stand at namespace scope
// because the PPD key table stores their addresses, so they must live as long as the table does.
constexpr RelatedControls stRelatedMediaType{1, si32RelatedMediaType};
constexpr RelatedControls stRelatedFrontCoverPage{1, si32RelatedFrontCoverPage};
constexpr RelatedControls stRelatedFrontCoverTray{1, si32RelatedFrontCoverTray};
constexpr RelatedControls stRelatedBackCoverPage{1, si32RelatedBackCoverPage};
constexpr RelatedControls stRelatedBackCoverTray{1, si32RelatedBackCoverTray};
constexpr RelatedControls stRelatedOhpInterleave{1, si32RelatedOhpInterleave};
constexpr RelatedControls stRelatedOhpOpTray{1, si32RelatedOhpOpTray};

// The panel table: the pop-ups, then their labels, in the page's order.
constexpr panelkit::PanelRowSpec SetupPanelRows[] = {
    popUpRow("mediaTypePopUp", "MediaType"),
    popUpRow("frontCoverPagePopUp", "FrontCoverPage"),
    popUpRow("frontCoverTrayPopUp", "FrontCoverTray"),
    popUpRow("backCoverPagePopUp", "BackCoverPage"),
    popUpRow("backCoverTrayPopUp", "BackCoverTray"),
    popUpRow("ohpInterleavePopUp", "TransparencyInterleave"),
    popUpRow("ohpOpTrayPopUp", "OHPOpTray"),
    labelRow("mediaTypeStaticText", "MediaType"),
    labelRow("frontCoverPageStaticText", "FrontCoverPage"),
    labelRow("frontCoverTrayStaticText", "FrontCoverTray"),
    labelRow("backCoverPageStaticText", "BackCoverPage"),
    labelRow("backCoverTrayStaticText", "BackCoverTray"),
    labelRow("ohpInterleaveStaticText", "TransparencyInterleave"),
    labelRow("ohpOpTrayStaticText", "OHPOpTray"),
};

}  // namespace

// A row's pop-up leads to its label: "BackCoverTray" has ID 104, and its related list holds 154.
// The array size comes from the header's constant, so an extra row without a larger constant does
// not compile, while a dropped row just leaves a second empty row at the end.
const panelkit::PPDKeyTableRow SetupPPDKeyTableSetup[kSetupPPDKeyTableSetupRows + 1] = {
    {"MediaType", 100, &stRelatedMediaType},
    {"FrontCoverPage", 101, &stRelatedFrontCoverPage},
    {"FrontCoverTray", 102, &stRelatedFrontCoverTray},
    {"BackCoverPage", 103, &stRelatedBackCoverPage},
    {"BackCoverTray", 104, &stRelatedBackCoverTray},
    {"TransparencyInterleave", 105, &stRelatedOhpInterleave},
    {"OHPOpTray", 106, &stRelatedOhpOpTray},
    {},
};

// The IDs must agree with the PPD key table and the related lists above; here a label's ID is its
// pop-up's ID plus 50, as with 103 and 153. Seven pop-ups and seven labels make the 14 counted
// rows.
const panelkit::ControlSourceSpec SetupControlSources[kSetupControlSourceCount + 1] = {
    {100, "mediaTypePopUp", kControlKindPopupButton, "MediaType"},
    {101, "frontCoverPagePopUp", kControlKindPopupButton, "FrontCoverPage"},
    {102, "frontCoverTrayPopUp", kControlKindPopupButton, "FrontCoverTray"},
    {103, "backCoverPagePopUp", kControlKindPopupButton, "BackCoverPage"},
    {104, "backCoverTrayPopUp", kControlKindPopupButton, "BackCoverTray"},
    {105, "ohpInterleavePopUp", kControlKindPopupButton, "TransparencyInterleave"},
    {106, "ohpOpTrayPopUp", kControlKindPopupButton, "OHPOpTray"},
    {150, "mediaTypeStaticText", kControlKindStaticText, "MediaType"},
    {151, "frontCoverPageStaticText", kControlKindStaticText, "FrontCoverPage"},
    {152, "frontCoverTrayStaticText", kControlKindStaticText, "FrontCoverTray"},
    {153, "backCoverPageStaticText", kControlKindStaticText, "BackCoverPage"},
    {154, "backCoverTrayStaticText", kControlKindStaticText, "BackCoverTray"},
    {155, "ohpInterleaveStaticText", kControlKindStaticText, "TransparencyInterleave"},
    {156, "ohpOpTrayStaticText", kControlKindStaticText, "OHPOpTray"},
    {},
};

namespace {

// Both counts leave out the end rows of their tables. The designated initialisers must keep the
// order in which PanelDefinition declares its members, or this does not compile.
constexpr panelkit::PanelDefinition SetupPanelDefinition{
    .bundleName = "SetupPanel",
    .panelKind = "local.orvane.print.pde.vezel4.Setup",
    .actionSelector = "SetupAction:",
    .log = {.updateUI = "[Setup]updateUI",
            .restoreValues = "[Setup]restoreValuesAndReturnError",
            .summaryInfo = "[Setup]summaryInfo"},
    .panelRows = SetupPanelRows,
    .controlSources = SetupControlSources,
    .controlSourceCount = kSetupControlSourceCount,
    .ppdKeyTable = SetupPPDKeyTableSetup,
    .ppdKeyTableRows = kSetupPPDKeyTableSetupRows,
};

}  // namespace

// The definition has static storage, so it outlives any panel constructed from it.
SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept
    : PanelSkeleton(SetupPanelDefinition) {}

// Each string must match an outlet name in SetupPanelRows and SetupControlSources exactly; the
// compiler does not check this, nor that a name is paired with the right member.
void SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::connectOutlets(
    panelkit::OutletVisitor& visit) {
  visit("mediaTypePopUp", mediaTypePopUp);
  visit("frontCoverPagePopUp", frontCoverPagePopUp);
  visit("frontCoverTrayPopUp", frontCoverTrayPopUp);
  visit("backCoverPagePopUp", backCoverPagePopUp);
  visit("backCoverTrayPopUp", backCoverTrayPopUp);
  visit("ohpInterleavePopUp", ohpInterleavePopUp);
  visit("ohpOpTrayPopUp", ohpOpTrayPopUp);
  visit("mediaTypeStaticText", mediaTypeStaticText);
  visit("frontCoverPageStaticText", frontCoverPageStaticText);
  visit("frontCoverTrayStaticText", frontCoverTrayStaticText);
  visit("backCoverPageStaticText", backCoverPageStaticText);
  visit("backCoverTrayStaticText", backCoverTrayStaticText);
  visit("ohpInterleaveStaticText", ohpInterleaveStaticText);
  visit("ohpOpTrayStaticText", ohpOpTrayStaticText);
}

}  // namespace vezel4::setup
