// The bundle's one exported symbol: it makes the plug-in, the panel, the trace class and the two
// text-field classes the nib names.
#include "SecurityPanel.h"
#include "host/bundle_entry.h"
#include "panelkit/trace.h"
#include "security/text_field.h"

VEZEL4_BUNDLE_ENTRY_POINT(
    vezel4::security::SecurityPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650,
    vezel4::security::SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650,
    vezel4::panelkit::OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650,
    vezel4::security::OVTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650,
    vezel4::security::OVSecureTextField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650)
