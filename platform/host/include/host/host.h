#pragma once
// The print dialog host: printing services, the panel plug-in protocol, notifications, bundles,
// strings tables and system services.

#include "host/bundle.h"               // IWYU pragma: export
#include "host/bundle_entry.h"         // IWYU pragma: export
#include "host/languages.h"            // IWYU pragma: export
#include "host/notification_center.h"  // IWYU pragma: export
#include "host/plugin.h"               // IWYU pragma: export
#include "host/print.h"                // IWYU pragma: export
#include "host/strings_table.h"        // IWYU pragma: export
#include "host/system.h"               // IWYU pragma: export
