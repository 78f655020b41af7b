#pragma once
// The Finishing panel (bundle FinishingPanel): four check boxes and six pop-ups bound to the
// printer's finisher options, each pop-up with its label. Its row list and log lines, from which
// the build makes its classes (vezel4_add_panel), and its static tables, for the panel itself and
// for tests and benchmarks that work on the real tables.
//
// The page's options, one row each in the page's order, make every table (panelkit/
// feature_panel.h); each option's PPD keyword is also its settings key, its label key and its
// key in the control table and the PPD key table. Check boxes have the IDs 300 to 302 and 310 and
// no labels; the pop-ups 304 to 309, their labels 354 to 359; there is no 303.

#include <cstdint>

#include "panelkit/feature_panel.h"

namespace vezel4::finishing {

inline constexpr panelkit::FeatureOption kFinishingOptions[] = {
    panelkit::checkBoxOption("ovcollateCheckBox", "OVCollate", 300),
    panelkit::checkBoxOption("offsetCheckBox", "Offset", 301),
    panelkit::checkBoxOption("ovduplexCheckBox", "OVDuplex", 302),
    panelkit::popUpOption("outputBinPopUp", "outputBinStaticText", "OutputBin", 304, 354),
    panelkit::popUpOption("bindingPopUp", "bindingStaticText", "Binding", 305, 355),
    panelkit::popUpOption("combinationPopUp", "combinationStaticText", "Combination", 306, 356),
    panelkit::popUpOption("staplePopUp", "stapleStaticText", "Staple", 307, 357),
    panelkit::popUpOption("punchPopUp", "punchStaticText", "Punch", 308, 358),
    panelkit::popUpOption("foldPopUp", "foldStaticText", "Fold", 309, 359),
    panelkit::checkBoxOption("centerEraseCheckBox", "CenterErase", 310),
};

// The panel's log lines (NSLog).
inline constexpr panelkit::PanelLogLines kFinishingLog{
    .updateUI = "[Finishing]updateUI",
    .restoreValues = "[Finishing]restoreValuesAndReturnError",
    .summaryInfo = "[Finishing]summaryInfo"};

// Each pop-up's label follows it in the control table.
using FinishingTables =
    panelkit::FeatureTables<kFinishingOptions, panelkit::LabelPlacement::kAfterEachControl>;

// Rows of SetupPPDKeyTableFinishing before its end row.
inline constexpr std::int32_t kSetupPPDKeyTableFinishingRows = FinishingTables::kPPDKeyTableRows;
// The PPD key table, in the page's order: the check boxes without related controls, each pop-up
// with its label as its one related control; then the end row (empty key).
inline constexpr const auto& SetupPPDKeyTableFinishing = FinishingTables::ppdKeyTable;

// Source rows CTblCreate takes of FinishingControlSources.
inline constexpr std::int16_t kFinishingControlSourceCount = FinishingTables::kControlSourceCount;
// The control table's source rows in the page's order, each pop-up ('popb') directly followed by
// its label ('stxt', keyed by the option it labels), the check boxes 'cbox'; then an all-zero
// row.
inline constexpr const auto& FinishingControlSources = FinishingTables::controlSources;

}  // namespace vezel4::finishing
