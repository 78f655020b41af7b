#pragma once
// The static tables of the Finishing panel (bundle FinishingPanel), for the panel itself and for
// tests and benchmarks that work on the real tables.
//
// Every option's PPD keyword is also its settings key, its label key and its key in the control
// table and the PPD key table. Check boxes have the IDs 300 to 302 and 310 and no labels; the
// pop-ups 304 to 309, their labels 354 to 359; there is no 303.

#include <cstdint>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"

namespace vezel4::finishing {

// Rows of SetupPPDKeyTableFinishing before its end row.
inline constexpr std::int32_t kSetupPPDKeyTableFinishingRows = 10;
// The PPD key table, in the page's order: the check boxes without related controls, each pop-up
// with its label as its one related control; then the end row (empty key).
extern const panelkit::PPDKeyTableRow SetupPPDKeyTableFinishing[kSetupPPDKeyTableFinishingRows + 1];

// Source rows CTblCreate takes of FinishingControlSources.
inline constexpr std::int16_t kFinishingControlSourceCount = 16;
// The control table's source rows in the page's order, each pop-up ('popb') directly followed by
// its label ('stxt', keyed by the option it labels), the check boxes 'cbox'; then an all-zero
// row.
extern const panelkit::ControlSourceSpec FinishingControlSources[kFinishingControlSourceCount + 1];

}  // namespace vezel4::finishing
