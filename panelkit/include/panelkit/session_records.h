#pragma once
// The panel session record and the core context record.
//
// A panel object embeds one OVSession (mSession) and one PDECoreContext (mCoreContext) for its
// whole life and passes the address of its session record (mOVSession) to every framework call
// (session.h). Everything the records point at is borrowed: the panel keeps the callback object
// and the bundle alive, and the callback keeps the session, the settings and the page format
// alive.

#include "cf/cf.h"
#include "host/bundle.h"
#include "host/plugin.h"
#include "host/print.h"
#include "panelkit/ppd_option.h"
#include "panelkit/ui_constraints.h"

namespace vezel4::panelkit {

// The panel's printer-related state (mCoreContext). Neither copied nor moved.
struct PDECoreContext {
  cf::StringRef pluginName;      // not filled in this system
  cf::StringRef title;           // not filled in this system
  cf::StringRef ppdProductName;  // "vezel4" once initialised
  cf::StringRef printQueueName;  // the current printer's identifier at initialisation
  PPDUIOption ppdPapers;         // the PPD's "PageSize" option
  UIConstraintsList CstList;     // the constraint engine's; the core functions never touch it
};

// How the framework reaches the print dialog (mSession). All members are borrowed.
struct OVSession {
  host::PMPrintSession* session = nullptr;    // fetched from `object` on first use, then kept
  host::PDEPluginCallback* object = nullptr;  // the panel's callback object
  PDECoreContext* Context = nullptr;          // the panel's mCoreContext
  host::NSBundle* Bundle = nullptr;           // the panel's plug-in bundle
};

}  // namespace vezel4::panelkit
