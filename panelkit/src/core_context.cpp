// The core functions over the core context record.
#include "model_dictionary.h"
#include "panelkit/session.h"
#include "panelkit/session_records.h"
#include "panelkit/trace.h"
#include "toolkit/log.h"

namespace vezel4::panelkit {

// Fills the context record that the two getters below read. Only a missing context is a failure:
// without a current printer or a PPD the queue name or the papers stay as they were, and the
// result is still noErr.
host::OSStatus PDECoreOnInitialize(OVSession* session) {
  PDECoreContext* context = OVPDECoreGetContextArgument(session);
  if (context == nullptr) return -1;
  OVDebug* trace = OVDebug::Start(nullptr, "PDECoreOnInitialize");

  context->ppdProductName = cf::str(kPPDProductName);
  host::PMPrinter* printer = nullptr;
  if (host::PMSessionGetCurrentPrinter(OVGetPMPrintSession(session), &printer) == host::noErr) {
    context->printQueueName = cf::share(host::PMPrinterGetID(printer));
    _DebugLog(trace, "thisPtr->printQueueName:%@", context->printQueueName.get());
  }
  ppd_file_t* ppd = nullptr;
  // GetPPDReference can answer noErr and still leave the pointer null, when the session's data
  // does not have the size of a pointer, so both are tested.
  if (GetPPDReference(session, &ppd) == host::noErr && ppd != nullptr) {
    SetupPPDUIOption(context->ppdPapers, ppd, "PageSize");
    FreePPDReference(ppd);
  }

  _LogEnd(trace);
  return host::noErr;
}

// Points into the context, so the caller must not free it. Without a PPD the record is there but
// has no choices.
PPDUIOption* PDECoreGetPPDPapers(OVSession* session) noexcept {
  PDECoreContext* context = OVPDECoreGetContextArgument(session);
  return context != nullptr ? &context->ppdPapers : nullptr;
}

cf::MutableDictionary* PDECoreGetModelDictionary(OVSession* session) {
  const PDECoreContext* context = OVPDECoreGetContextArgument(session);
  const cf::String* productKey = context != nullptr ? context->ppdProductName.get() : nullptr;
  const cf::String* printerKey = context != nullptr ? context->printQueueName.get() : nullptr;

  host::PMPrintSettings* settings = nullptr;
  const host::OSStatus status = OVGetPrintSettings(session, &settings);
  cf::MutableDictionary* product = nullptr;
  // A missing product name also ends here, with a status of noErr, so "error1:0" in the log points
  // to the name and not to the settings. "error3" then follows, as product is still null.
  if (status != host::noErr || productKey == nullptr) {
    toolkit::NSLog("PDECoreGetModelDictionary error1:%d", static_cast<int>(status));
  } else {
    product = detail::productDictionary(settings, *productKey);
  }
  if (product != nullptr && printerKey != nullptr) {
    return detail::queueDictionary(*product, *printerKey);
  }
  toolkit::NSLog("PDECoreGetModelDictionary error3");
  return nullptr;
}

}  // namespace vezel4::panelkit
