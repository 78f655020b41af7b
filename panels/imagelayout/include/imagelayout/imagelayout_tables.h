#pragma once
// The Image quality panel (bundle ImageLayoutPanel): twelve pop-ups bound to the printer's image
// processing options, each with its label. Its row list and log lines, from which the build makes
// its classes (vezel4_add_panel), and its static tables, for the panel itself and for tests and
// benchmarks that work on the real tables.
//
// The page's options, one row each in the page's order, make every table (panelkit/
// feature_panel.h); each option's PPD keyword is also its settings key, its label key and its
// key in the control table and the PPD key table. Pop-up IDs are 200 and 202 to 212
// ("SelectColor", second on the page, has 212), their labels' IDs 250 and 252 to 262; there is
// no 201 or 251.

#include <cstdint>

#include "panelkit/feature_panel.h"

namespace vezel4::imagelayout {

inline constexpr panelkit::FeatureOption kImageLayoutOptions[] = {
    panelkit::popUpOption("resolutionPopUp", "resolutionStaticText", "Resolution", 200, 250),
    panelkit::popUpOption("selectColorPopUp", "selectColorStaticText", "SelectColor", 212, 262),
    panelkit::popUpOption("originalImageTypePopUp", "originalImageTypeStaticText",
                          "OriginalImageType", 202, 252),
    panelkit::popUpOption("textColorMatchingPopUp", "textColorMatchingStaticText",
                          "TextColorMatching", 203, 253),
    panelkit::popUpOption("textPureBlackPopUp", "textPureBlackStaticText", "TextPureBlack", 204,
                          254),
    panelkit::popUpOption("textScreenPopUp", "textScreenStaticText", "TextScreen", 205, 255),
    panelkit::popUpOption("photoColorMatchingPopUp", "photoColorMatchingStaticText",
                          "PhotoColorMatching", 206, 256),
    panelkit::popUpOption("photoPureBlackPopUp", "photoPureBlackStaticText", "PhotoPureBlack", 207,
                          257),
    panelkit::popUpOption("photoScreenPopUp", "photoScreenStaticText", "PhotoScreen", 208, 258),
    panelkit::popUpOption("photoSmoothingPopUp", "photoSmoothingStaticText", "PhotoSmoothing", 209,
                          259),
    panelkit::popUpOption("graphicColorSettingPopUp", "graphicColorSettingStaticText",
                          "GraphicColorSetting", 210, 260),
    panelkit::popUpOption("graphicSmoothingPopUp", "graphicSmoothingStaticText", "GraphicSmoothing",
                          211, 261),
};

// The panel's log lines (NSLog).
inline constexpr panelkit::PanelLogLines kImageLayoutLog{
    .updateUI = "[ImageLayout]updateUI",
    .restoreValues = "[ImageLayoutTable]restoreValuesAndReturnError",
    .summaryInfo = "[ImageLayoutTable]summaryInfo"};

// The labels follow all the pop-ups in the control table.
using ImageLayoutTables =
    panelkit::FeatureTables<kImageLayoutOptions, panelkit::LabelPlacement::kAfterTheControls>;

// Rows of SetupPPDKeyTableImageLayout before its end row.
inline constexpr std::int32_t kSetupPPDKeyTableImageLayoutRows =
    ImageLayoutTables::kPPDKeyTableRows;
// The PPD key table: the twelve options by ascending pop-up ID, each with its label as its one
// related control, then the end row (empty key).
inline constexpr const auto& SetupPPDKeyTableImageLayout = ImageLayoutTables::ppdKeyTable;

// Source rows CTblCreate takes of ImageLayoutControlSources.
inline constexpr std::int16_t kImageLayoutControlSourceCount =
    ImageLayoutTables::kControlSourceCount;
// The control table's source rows: the pop-ups by ascending ID ('popb'), then their labels in
// the same order ('stxt', keyed by the option they label), then an all-zero row.
inline constexpr const auto& ImageLayoutControlSources = ImageLayoutTables::controlSources;

}  // namespace vezel4::imagelayout
