#pragma once
// The widget toolkit: views, controls, text fields and the field editor, alerts, nib loading,
// and the system log.

#include "toolkit/alert.h"     // IWYU pragma: export
#include "toolkit/controls.h"  // IWYU pragma: export
#include "toolkit/log.h"       // IWYU pragma: export
#include "toolkit/nib.h"       // IWYU pragma: export
#include "toolkit/object.h"    // IWYU pragma: export
#include "toolkit/text.h"      // IWYU pragma: export
#include "toolkit/view.h"      // IWYU pragma: export
