#pragma once
// The static tables of the Image quality panel (bundle ImageLayoutPanel), for the panel itself
// and for tests and benchmarks that work on the real tables.
//
// Every option's PPD keyword is also its settings key, its label key and its key in the control
// table and the PPD key table. Pop-up IDs are 200 and 202 to 212 ("SelectColor" has 212), their
// labels' IDs 250 and 252 to 262; there is no 201 or 251.

#include <cstdint>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"

namespace vezel4::imagelayout {

// Rows of SetupPPDKeyTableImageLayout before its end row.
inline constexpr std::int32_t kSetupPPDKeyTableImageLayoutRows = 12;
// The PPD key table: the twelve options by ascending pop-up ID, each with its label as its one
// related control, then the end row (empty key).
extern const panelkit::PPDKeyTableRow
    SetupPPDKeyTableImageLayout[kSetupPPDKeyTableImageLayoutRows + 1];

// Source rows CTblCreate takes of ImageLayoutControlSources.
inline constexpr std::int16_t kImageLayoutControlSourceCount = 24;
// The control table's source rows: the pop-ups by ascending ID ('popb'), then their labels in
// the same order ('stxt', keyed by the option they label), then an all-zero row.
extern const panelkit::ControlSourceSpec
    ImageLayoutControlSources[kImageLayoutControlSourceCount + 1];

}  // namespace vezel4::imagelayout
