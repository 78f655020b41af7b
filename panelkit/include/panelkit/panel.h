#pragma once
// The panel skeleton that every panel bundle fills with its names and tables: the panel class
// that answers the print dialog's panel protocol, and the plug-in class that offers it.
//
// A bundle describes its panel once, as static data (PanelDefinition): its bundle name (also its
// nib's name), its panel kind (also its bundle identifier, under which its strings are found),
// the selector of its action method, its three log lines, the rows of its panel table and of its
// control table (each naming the nib outlet of its control), and its PPD key table. Its panel
// class derives from PanelSkeleton, declares its outlets and lists them in connectOutlets (a
// panel of PPD options only derives from FeaturePanel, which makes its tables and outlets from one
// row list: feature_panel.h); its plug-in class derives from PanelPlugInOf<its panel class>.
// Everything else is here.
//
// A panel's life, as the dialog drives it:
//   creation    PDEPanelsForType → initWithCallback: the nib and the tables (with a PPD only),
//               the session and core context records, the panel's constraints, the PPD
//               defaults, the paper-change observer, the stored values read and stored back, a
//               refresh; without a PPD no panel
//   refresh     updateUI: the constraint pass (UpdateCST), the stored values read back, the
//               controls shown; run by willShow, every user action, every paper change and
//               every restore
//   user action the control's choice goes to the model dictionary and the PPD marks, then a
//               refresh
//   printing    shouldPrint copies the model dictionary to the top level of the print settings
//   destruction the constraint records released, the tables freed, the observer removed
//
// The methods a panel with rules of its own replaces are virtual: finishCreation (creation's
// last steps), ControlTable, updateUI, shouldHide, saveValuesAndReturnError,
// restoreValuesAndReturnError, shouldPrint, summaryInfo, panelAction (the action method),
// writePPDSettingsToPrintSettings and getPPDSettingsFromPrintSettings.
//
// Everything runs on the dialog's user-interface thread. A panel must be owned by a
// std::shared_ptr before initWithCallback (the nib's controls reach it through a weak reference).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/ppd_types.h"
#include "host/bundle.h"
#include "host/plugin.h"
#include "panelkit/control_table.h"
#include "panelkit/session.h"
#include "panelkit/session_records.h"
#include "panelkit/ui_constraints.h"
#include "toolkit/object.h"
#include "toolkit/view.h"

namespace vezel4::panelkit {

// The handler of "PMPrintDestinationPaperDidChangeNotification".
inline constexpr std::string_view kUpdatePaperSizeSelector = "updatePaperSize:";

// The summary entry that lists the titles in the order the dialog shows them.
inline constexpr std::string_view kSummaryDisplayOrderKey = "Summary Display Order";

// --- What a bundle describes --------------------------------------------------------------------

// One panel-table row, before its control is known: the control is the nib outlet `outlet`.
struct PanelRowSpec {
  std::string_view outlet;
  std::int16_t kind = 0;             // kPanelKind…
  const char* settingKey = nullptr;  // static storage; null for static text
  const char* labelKey = nullptr;    // static storage; null where the control has no label
  bool withColon = false;            // static text: ":" follows the label
};

// A pop-up or check box bound to the PPD option `keyword`, stored and labelled under it.
[[nodiscard]] constexpr PanelRowSpec popUpRow(std::string_view outlet, const char* keyword) {
  return {outlet, kPanelKindPopUpButton, keyword, keyword, false};
}
[[nodiscard]] constexpr PanelRowSpec checkBoxRow(std::string_view outlet, const char* keyword) {
  return {outlet, kPanelKindCheckBox, keyword, keyword, false};
}
// The static-text label of the option `keyword`: its localised text followed by ":".
[[nodiscard]] constexpr PanelRowSpec labelRow(std::string_view outlet, const char* keyword) {
  return {outlet, kPanelKindStaticText, nullptr, keyword, true};
}

// One control-table source row, before its control is known: the control is the nib outlet
// `outlet`. An all-zero row (no outlet) stands for no control.
struct ControlSourceSpec {
  std::int16_t id = 0;
  std::string_view outlet;
  std::uint32_t kind = 0;     // kControlKind…
  const char* key = nullptr;  // PPD option keyword (a label carries its control's)
};

// The fixed texts a panel logs (NSLog) when it has no panel table.
struct PanelLogLines {
  const char* updateUI = "";
  const char* restoreValues = "";
  const char* summaryInfo = "";
};

// A panel, as static data of its bundle. Everything it points at has static storage.
struct PanelDefinition {
  std::string_view bundleName;      // e.g. "FinishingPanel": the nib's name
  std::string_view panelKind;       // e.g. "local.orvane.print.pde.vezel4.Finishing"
  std::string_view actionSelector;  // e.g. "FinishingAction:", sent by every control of the nib
  PanelLogLines log;
  std::span<const PanelRowSpec> panelRows = {};  // without the end row
  // The control table's source rows (an all-zero row may follow them) and how many of them
  // CTblCreate takes.
  std::span<const ControlSourceSpec> controlSources = {};
  std::int16_t controlSourceCount = 0;
  // The PPD key table (ended by a row with an empty key) and its rows before the end row.
  const PPDKeyTableRow* ppdKeyTable = nullptr;
  std::int32_t ppdKeyTableRows = 0;
};

// --- Outlets ------------------------------------------------------------------------------------

// Visits a panel's outlets by name (PanelSkeleton::connectOutlets calls it once per outlet):
// either connects the outlet `name` to a nib object, or finds the control it holds.
class OutletVisitor {
 public:
  // Connects the outlet `name` to `object` (when the object is of the outlet's class).
  OutletVisitor(std::string_view name, const toolkit::NSObjectRef& object) noexcept
      : name_(name), object_(&object) {}
  // Finds the control of the outlet `name`.
  explicit OutletVisitor(std::string_view name) noexcept : name_(name) {}

  template <class Control>
  void operator()(std::string_view outletName, Control*& slot) {
    static_assert(std::is_base_of_v<toolkit::NSControl, Control>, "outlets hold controls");
    if (matched_ || outletName != name_) return;
    matched_ = true;
    if (object_ != nullptr) {
      auto* typed = dynamic_cast<Control*>(object_->get());
      if (typed == nullptr) return;
      slot = typed;
      connected_ = true;
    }
    control_ = slot;
  }

  // True when the outlet took the object.
  [[nodiscard]] bool connected() const noexcept { return connected_; }
  // The outlet's control (borrowed), or null when there is no such outlet or it is unset.
  [[nodiscard]] toolkit::NSControl* control() const noexcept { return control_; }

 private:
  std::string_view name_;
  const toolkit::NSObjectRef* object_ = nullptr;
  bool matched_ = false;
  bool connected_ = false;
  toolkit::NSControl* control_ = nullptr;
};

// --- The panel ----------------------------------------------------------------------------------

class PanelSkeleton : public host::PDEPanel {
 public:
  // `definition` must outlive the panel (static data of the bundle).
  explicit PanelSkeleton(const PanelDefinition& definition) noexcept;
  ~PanelSkeleton() override;

  // Creation, in this order: keeps the callback and the bundle and borrows the callback's PPD;
  // with a PPD loads the nib and builds the tables (ControlTable); fills the session record and
  // initialises the core context; copies the PPD's constraints and selects the panel's; then,
  // when the panel table exists, gives every row its PPD default, registers for paper changes
  // and runs finishCreation: true. Without a table (no PPD) it lets the callback and the bundle
  // go: false, and the caller drops the panel.
  bool initWithCallback(const std::shared_ptr<host::PDEPluginCallback>& callback,
                        const std::shared_ptr<host::NSBundle>& bundle);

  // The panel protocol.
  [[nodiscard]] toolkit::NSView* panelView() override;
  [[nodiscard]] cf::StringRef panelName() override;
  [[nodiscard]] cf::StringRef panelKind() override;
  void willShow() override;
  bool shouldHide() override;
  bool saveValuesAndReturnError(toolkit::NSObjectRef* error) override;
  bool restoreValuesAndReturnError(toolkit::NSObjectRef* error) override;
  [[nodiscard]] cf::ArrayRef supportedPPDOptionKeys() override;
  void PPDOptionKeyValueDidChange(const cf::String* option, const cf::String* choice) override;
  [[nodiscard]] cf::DictionaryRef summaryInfo() override;
  bool shouldPrint() override;
  // One entry per panel-table row that has a control, in row order: the control, its ID when
  // the control table has it, and its settingKey.
  [[nodiscard]] std::vector<host::PDEPanelControl> panelControls() override;

  // Messages by name: the definition's action selector (panelAction, the sender as argument) and
  // "updatePaperSize:" (updatePaperSize).
  [[nodiscard]] bool respondsToSelector(std::string_view selector) const override;
  bool performSelector(std::string_view selector, toolkit::NSObject* argument) override;
  // The nib's outlets: "pdeView" (the top view, owned) and the bundle's (connectOutlets).
  bool setOutlet(std::string_view name, const toolkit::NSObjectRef& object) override;

 protected:
  // The bundle's outlets: calls visit(name, slot) for each of them.
  virtual void connectOutlets(OutletVisitor& visit) = 0;

  // Creation's last steps: the stored values read, stored back (so every shown option is
  // stored, with its default where nothing was), and a refresh.
  virtual void finishCreation();
  // Builds the tables: installPanelTable, then createControlTable.
  virtual void ControlTable();
  // The refresh: UpdateCST first, so that a value the constraint pass changed is what is read
  // back and shown; then getPPDSettingsFromPrintSettings; then showValues.
  virtual void updateUI();
  // The action method: stores the sender's choice in the model dictionary and the PPD marks
  // (when the control table knows the sender), then refreshes.
  virtual void panelAction(toolkit::NSObject* sender);
  // Rows → model dictionary (values only), and model dictionary → rows (stored values only).
  virtual void writePPDSettingsToPrintSettings();
  virtual void getPPDSettingsFromPrintSettings();

  // Enables everything and runs the constraint pass, while the panel has its constraints.
  void UpdateCST();
  // Every row that has a value shows it in its control; without a panel table the updateUI log
  // line instead.
  void showValues();
  // The paper-change handler (the notification is not examined): a refresh.
  void updatePaperSize(toolkit::NSNotification* notification);

  // Pieces of ControlTable: frees the panel table, builds the definition's rows (their controls
  // from the outlets) and the end row into a new table, installs it and fills its controls
  // (initializeUI); and builds the control table from the definition's source rows and the PPD.
  void installPanelTable();
  void createControlTable();
  // Loads the nib with the panel as owner (nothing without a bundle).
  bool loadNib();
  // The control of the outlet `name`, or null.
  [[nodiscard]] toolkit::NSControl* outletControl(std::string_view name);
  // The localised string for `key` of the bundle found by the panel kind (null when no such
  // bundle is loaded or the key is null).
  [[nodiscard]] cf::StringRef localizedString(const cf::String* key) const;
  // The callback's print settings and printing session (null before creation).
  [[nodiscard]] host::PMPrintSettings* printSettings() const noexcept;
  [[nodiscard]] host::PMPrintSession* printSession() const noexcept;
  [[nodiscard]] const PanelDefinition& definition() const noexcept { return definition_; }

  // The panel's state (the bundle's outlets are members of the bundle's class).
  std::shared_ptr<host::PDEPluginCallback> pdePluginCallbackObject;
  cf::StringRef thePDEName;
  ppd_file_t* ppd = nullptr;  // borrowed from the dialog
  std::shared_ptr<host::NSBundle> pluginBundle;
  std::unique_ptr<PanelTable> panelTable;  // the bundle names it (e.g. FinishingTable())
  std::shared_ptr<toolkit::NSView> pdeView;
  CTblRef mCTLtableRef;
  PDECoreContext mCoreContext;
  OVSession mSession;
  OVSession* mOVSession = &mSession;
  ppd_const_t* mPPDCstTable = nullptr;  // borrowed from mCoreContext.CstList
  std::int32_t mPPDCstTableCount = 0;

 private:
  const PanelDefinition& definition_;
};

// --- The plug-in --------------------------------------------------------------------------------

// A bundle's principal class: keeps its bundle and offers one panel for the print dialog's type.
class PanelPlugIn : public host::PDEPlugIn {
 public:
  ~PanelPlugIn() override;

  // Keeps `bundle` unless one is kept already; true.
  bool initWithBundle(const std::shared_ptr<host::NSBundle>& bundle) override;
  // For kPDEPanelTypePrintDialog a new panel made with the host info as its callback and the
  // kept bundle, or nothing (nil) when the panel cannot be made; for any other type no panels.
  [[nodiscard]] std::optional<std::vector<std::shared_ptr<host::PDEPanel>>> PDEPanelsForType(
      std::string_view type, const std::shared_ptr<host::PDEPluginCallback>& hostInfo) override;

 protected:
  // A new panel object of the bundle's class.
  [[nodiscard]] virtual std::shared_ptr<PanelSkeleton> makePanel() const = 0;

 private:
  std::shared_ptr<host::NSBundle> Bundle;
};

// The plug-in class of the panel class `Panel` (default-constructible, derived from
// PanelSkeleton).
template <class Panel>
class PanelPlugInOf : public PanelPlugIn {
 protected:
  [[nodiscard]] std::shared_ptr<PanelSkeleton> makePanel() const override {
    return std::make_shared<Panel>();
  }
};

}  // namespace vezel4::panelkit
