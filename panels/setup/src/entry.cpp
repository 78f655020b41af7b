// The bundle's one exported symbol.
#include "SetupPanel.h"
#include "host/bundle_entry.h"
#include "panelkit/trace.h"

// All three class names are written out in full, because the macro is used outside any namespace.
VEZEL4_BUNDLE_ENTRY_POINT(vezel4::setup::SetupPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650,
                          vezel4::setup::SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650,
                          vezel4::panelkit::OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650)
