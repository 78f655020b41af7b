#pragma once
// The panel plug-in protocol between the print dialog and a bundle.
//
// The dialog opens a bundle, makes its principal class (a PDEPlugIn), sends initWithBundle, then
// PDEPanelsForType with the panel type and the callback object; for kPDEPanelTypePrintDialog a
// plug-in offers its panels, which the dialog then drives through the PDEPanel methods, all on
// the dialog's one user-interface thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/ppd_types.h"
#include "host/bundle.h"
#include "host/print.h"
#include "toolkit/object.h"
#include "toolkit/view.h"

namespace vezel4::host {

// The type for which a plug-in offers its panels.
inline constexpr std::string_view kPDEPanelTypePrintDialog = "BDB091F4-E57F-11D3-B5CC-0050E4603277";

// What the dialog gives a panel: its open PPD and the job's session, settings and page format,
// all borrowed (the dialog owns them and never lets them go while a panel lives).
class VEZEL4_PLATFORM_API PDEPluginCallback : public toolkit::NSObject {
 public:
  ~PDEPluginCallback() override;
  // The PPD of the chosen printer, or null; the panel never closes it.
  [[nodiscard]] virtual ppd_file_t* ppdFile() const = 0;
  [[nodiscard]] virtual PMPrintSession* printSession() const = 0;
  [[nodiscard]] virtual PMPrintSettings* printSettings() const = 0;
  [[nodiscard]] virtual PMPageFormat* pageFormat() const = 0;
};

// The callback object of a dialog: it keeps the session, settings and page format it is given
// alive and borrows the PPD.
class VEZEL4_PLATFORM_API PrintDialogCallback final : public PDEPluginCallback {
 public:
  PrintDialogCallback(ppd_file_t* ppd, std::shared_ptr<PMPrintSession> session,
                      std::shared_ptr<PMPrintSettings> settings,
                      std::shared_ptr<PMPageFormat> pageFormat);
  ~PrintDialogCallback() override;
  [[nodiscard]] ppd_file_t* ppdFile() const override { return ppd_; }
  [[nodiscard]] PMPrintSession* printSession() const override { return session_.get(); }
  [[nodiscard]] PMPrintSettings* printSettings() const override { return settings_.get(); }
  [[nodiscard]] PMPageFormat* pageFormat() const override { return pageFormat_.get(); }

 private:
  ppd_file_t* ppd_;
  std::shared_ptr<PMPrintSession> session_;
  std::shared_ptr<PMPrintSettings> settings_;
  std::shared_ptr<PMPageFormat> pageFormat_;
};

// One control of a panel as a host that drives the panel from outside (a scripted dialog, a
// window that draws the panel's view) needs to know it: which control shows or stores which
// value. The control is borrowed from the panel's view; its nib outlet name is its identifier.
struct PDEPanelControl {
  toolkit::NSControl* control = nullptr;
  // The ID under which the panel's constraint tables know the control, when they do.
  std::optional<std::int32_t> controlID;
  // The PPD option keyword or print-settings key the control's value is stored under; empty for
  // a label.
  std::string settingKey;
};

// A page of the print dialog.
class VEZEL4_PLATFORM_API PDEPanel : public toolkit::NSObject {
 public:
  ~PDEPanel() override;

  // The panel's view (owned by the panel), made on first request.
  [[nodiscard]] virtual toolkit::NSView* panelView() = 0;
  // The localised title.
  [[nodiscard]] virtual cf::StringRef panelName() = 0;
  // The panel kind (for this system's panels also the bundle identifier).
  [[nodiscard]] virtual cf::StringRef panelKind() = 0;
  virtual void willShow() = 0;
  // True when the panel may be hidden now.
  virtual bool shouldHide() = 0;
  // Saving and restoring the panel's values; `error` may receive an error object on failure
  // (this system's panels never set it).
  virtual bool saveValuesAndReturnError(toolkit::NSObjectRef* error) = 0;
  virtual bool restoreValuesAndReturnError(toolkit::NSObjectRef* error) = 0;
  // The PPD option keys the panel shows (new array of strings).
  [[nodiscard]] virtual cf::ArrayRef supportedPPDOptionKeys() = 0;
  virtual void PPDOptionKeyValueDidChange(const cf::String* option, const cf::String* choice) = 0;
  // The summary lines: title → value, and "Summary Display Order" → array of titles.
  [[nodiscard]] virtual cf::DictionaryRef summaryInfo() = 0;
  // True lets the print go ahead.
  virtual bool shouldPrint() = 0;

  // The panel's controls in the order of the panel's own table (not a message of the desktop
  // platform's protocol: the platform's dialog draws panels itself and never asks). The default
  // describes none.
  [[nodiscard]] virtual std::vector<PDEPanelControl> panelControls();
};

// A bundle's principal class.
class VEZEL4_PLATFORM_API PDEPlugIn : public toolkit::NSObject {
 public:
  ~PDEPlugIn() override;

  virtual bool initWithBundle(const std::shared_ptr<NSBundle>& bundle) = 0;
  // The panels for `type`: an empty list for a type the plug-in does not serve, nothing (nil)
  // when it should serve the type but cannot make its panel.
  [[nodiscard]] virtual std::optional<std::vector<std::shared_ptr<PDEPanel>>> PDEPanelsForType(
      std::string_view type, const std::shared_ptr<PDEPluginCallback>& hostInfo) = 0;
};

}  // namespace vezel4::host
