#pragma once
// The Paper setup panel (bundle SetupPanel): seven pop-ups for the media type, the covers and
// their trays and the transparency interleaving, each with its label. Its row list and log lines,
// from which the build makes its classes (vezel4_add_panel), and its static tables, for the panel
// itself and for tests and benchmarks that work on the real tables.
//
// The page's options, one row each in the page's order, make every table (panelkit/
// feature_panel.h); each option's PPD keyword is also its settings key, its label key and its
// key in the control table and the PPD key table. The transparency rows' outlets are named
// ohpInterleave… and ohpOpTray…, their keywords "TransparencyInterleave" and "OHPOpTray". Pop-up
// IDs are 100 to 106, their labels' IDs 150 to 156.

#include <cstdint>

#include "panelkit/feature_panel.h"

namespace vezel4::setup {

inline constexpr panelkit::FeatureOption kSetupOptions[] = {
    panelkit::popUpOption("mediaTypePopUp", "mediaTypeStaticText", "MediaType", 100, 150),
    panelkit::popUpOption("frontCoverPagePopUp", "frontCoverPageStaticText", "FrontCoverPage", 101,
                          151),
    panelkit::popUpOption("frontCoverTrayPopUp", "frontCoverTrayStaticText", "FrontCoverTray", 102,
                          152),
    panelkit::popUpOption("backCoverPagePopUp", "backCoverPageStaticText", "BackCoverPage", 103,
                          153),
    panelkit::popUpOption("backCoverTrayPopUp", "backCoverTrayStaticText", "BackCoverTray", 104,
                          154),
    panelkit::popUpOption("ohpInterleavePopUp", "ohpInterleaveStaticText", "TransparencyInterleave",
                          105, 155),
    panelkit::popUpOption("ohpOpTrayPopUp", "ohpOpTrayStaticText", "OHPOpTray", 106, 156),
};

// The panel's log lines (NSLog).
inline constexpr panelkit::PanelLogLines kSetupLog{
    .updateUI = "[Setup]updateUI",
    .restoreValues = "[Setup]restoreValuesAndReturnError",
    .summaryInfo = "[Setup]summaryInfo"};

// The labels follow all the pop-ups in the control table.
using SetupTables =
    panelkit::FeatureTables<kSetupOptions, panelkit::LabelPlacement::kAfterTheControls>;

// Rows of SetupPPDKeyTableSetup before its end row.
inline constexpr std::int32_t kSetupPPDKeyTableSetupRows = SetupTables::kPPDKeyTableRows;
// The PPD key table: the seven options in the page's order, each with its label as its one
// related control, then the end row (empty key).
inline constexpr const auto& SetupPPDKeyTableSetup = SetupTables::ppdKeyTable;

// Source rows CTblCreate takes of SetupControlSources.
inline constexpr std::int16_t kSetupControlSourceCount = SetupTables::kControlSourceCount;
// The control table's source rows: the pop-ups 100 to 106 ('popb'), then their labels 150 to 156
// ('stxt', keyed by the option they label), then an all-zero row.
inline constexpr const auto& SetupControlSources = SetupTables::controlSources;

}  // namespace vezel4::setup
