#pragma once
// The static tables of the Paper setup panel (bundle SetupPanel), for the panel itself and for
// tests and benchmarks that work on the real tables.
//
// Every option's PPD keyword is also its settings key, its label key and its key in the control
// table and the PPD key table; the transparency rows' outlets are named ohpInterleave… and
// ohpOpTray…, their keywords "TransparencyInterleave" and "OHPOpTray". Pop-up IDs are 100 to 106,
// their labels' IDs 150 to 156.

#include <cstdint>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"

namespace vezel4::setup {

// Rows of SetupPPDKeyTableSetup before its end row.
inline constexpr std::int32_t kSetupPPDKeyTableSetupRows = 7;
// The PPD key table: the seven options in the page's order, each with its label as its one
// related control, then the end row (empty key).
extern const panelkit::PPDKeyTableRow SetupPPDKeyTableSetup[kSetupPPDKeyTableSetupRows + 1];

// Source rows CTblCreate takes of SetupControlSources.
inline constexpr std::int16_t kSetupControlSourceCount = 14;
// The control table's source rows: the pop-ups 100 to 106 ('popb'), then their labels 150 to 156
// ('stxt', keyed by the option they label), then an all-zero row.
extern const panelkit::ControlSourceSpec SetupControlSources[kSetupControlSourceCount + 1];

}  // namespace vezel4::setup
