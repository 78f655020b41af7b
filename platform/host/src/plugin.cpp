/*
 * Holds the objects the print dialog hands to its panels, and supplies the defaults of the plug-in
 * interfaces; the PPD is kept as a plain pointer and must stay open while the callback is used.
 */
#include "host/plugin.h"

#include <utility>

namespace vezel4::host {

PDEPluginCallback::~PDEPluginCallback() = default;
PDEPanel::~PDEPanel() = default;
std::vector<PDEPanelControl> PDEPanel::panelControls() { return {}; }
PDEPlugIn::~PDEPlugIn() = default;

PrintDialogCallback::PrintDialogCallback(ppd_file_t* ppd, std::shared_ptr<PMPrintSession> session,
                                         std::shared_ptr<PMPrintSettings> settings,
                                         std::shared_ptr<PMPageFormat> pageFormat)
    : ppd_(ppd),
      session_(std::move(session)),
      settings_(std::move(settings)),
      pageFormat_(std::move(pageFormat)) {}
PrintDialogCallback::~PrintDialogCallback() = default;

}  // namespace vezel4::host
