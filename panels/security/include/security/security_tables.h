#pragma once
// The static tables of the Security panel (bundle SecurityPanel), for the panel itself and for
// tests and benchmarks that work on the real tables.
//
// Four controls are bound to the PPD: the output-mode pop-up ("WaitMode", ID 400) with its label
// (450), and the user-authentication and account-track check boxes ("OVAuthentication" 401,
// "OVSectionManagement" 402). The text fields and the user radio buttons store print-settings
// keys that are no PPD options, so the constraint tables do not know them.

#include <cstdint>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"

namespace vezel4::security {

// Rows of SetupPPDKeyTableSecurity before its end row.
inline constexpr std::int32_t kSetupPPDKeyTableSecurityRows = 3;
// The PPD key table: the output mode with its label as its one related control
// (stRelatedWaitMode), then the two check boxes without related controls; then the end row
// (empty key).
extern const panelkit::PPDKeyTableRow SetupPPDKeyTableSecurity[kSetupPPDKeyTableSecurityRows + 1];

// Source rows CTblCreate takes of SecurityControlSources.
inline constexpr std::int16_t kSecurityControlSourceCount = 4;
// The control table's source rows: the pop-up ('popb'), the two check boxes ('cbox'), the
// pop-up's label ('stxt', keyed by "WaitMode"); then an all-zero row.
extern const panelkit::ControlSourceSpec SecurityControlSources[kSecurityControlSourceCount + 1];

}  // namespace vezel4::security
