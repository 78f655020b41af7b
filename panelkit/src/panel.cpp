/*
 * Runs a print dialog panel from a PanelDefinition, which supplies the nib, the rows, the control
 * sources and the PPD keys. initWithCallback ties the host's callback and bundle to a session
 * record and the core context, builds the tables and takes the first values from the print
 * settings. After that each refresh goes through updateUI: constraints first, then settings into
 * panelTable rows, then rows into controls. A user's action travels the other way, from control to
 * ticket, and ends in the same refresh. The plug-in class at the end creates such panels for the
 * print dialog.
 */
#include "panelkit/panel.h"

#include <string>
#include <utility>

#include "host/notification_center.h"
#include "toolkit/log.h"
#include "panelkit/control_binding.h"
#include "panelkit/ticket.h"

namespace vezel4::panelkit {
namespace {

cf::StringRef stringOrNull(const char* text) {
  return text != nullptr ? cf::String::createWithUTF8(text) : nullptr;
}

}  // namespace

// --- Creation and destruction -------------------------------------------------------------------

PanelSkeleton::PanelSkeleton(const PanelDefinition& definition) noexcept
    : definition_(definition) {}

PanelSkeleton::~PanelSkeleton() {
  pdePluginCallbackObject.reset();
  pluginBundle.reset();
  thePDEName.reset();
  // These two calls undo the CstList steps of initWithCallback in reverse order: the selection
  // made last goes first, then the constraints themselves.
  ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&mCoreContext.CstList);
  UIConstraintsPPDFinalize(&mCoreContext.CstList);
  mPPDCstTable = nullptr;  // it lived in the released selection
  mPPDCstTableCount = 0;
  // initWithCallback adds the observer only when there is a panel table, so the table also decides
  // whether there is one to remove.
  if (panelTable != nullptr) {
    panelTable.reset();
    host::NSNotificationCenter::defaultCenter().removeObserver(
        *this, host::kPMPrintDestinationPaperDidChangeNotification, nullptr);
  }
}

// Succeeds only with a panel table, which is built here when the callback delivers a PPD.
// PDEPanelsForType turns a false into an answer without panels.
bool PanelSkeleton::initWithCallback(const std::shared_ptr<host::PDEPluginCallback>& callback,
                                     const std::shared_ptr<host::NSBundle>& bundle) {
  pdePluginCallbackObject = callback;
  ppd = callback != nullptr ? callback->ppdFile() : nullptr;
  pluginBundle = bundle;

  // The nib has to come first: ControlTable looks up each control by its outlet name, and the
  // outlets are connected by loading the nib.
  if (ppd != nullptr) {
    loadNib();
    ControlTable();
  }

  // The record must be complete before PDECoreOnInitialize, which reaches mCoreContext through it.
  // Its object and bundle are plain pointers, valid only while the two shared pointers above are
  // held.
  mSession.object = pdePluginCallbackObject.get();
  mSession.Context = &mCoreContext;
  mSession.Bundle = pluginBundle.get();
  mOVSession = &mSession;

  PDECoreOnInitialize(mOVSession);

  // The list is initialized before the selection for this panel's keys is made from it. The
  // resulting table and count are what UpdateCST works with on every refresh.
  UIConstraintsPPDInitializeArgument(ppd, &mCoreContext.CstList);
  mPPDCstTable = CreateUIConstrainstPPDListForEveryUserPaneArgument(
      definition_.ppdKeyTable, &mPPDCstTableCount, &mCoreContext.CstList);

  if (panelTable != nullptr) {
    // Defaults go in before finishCreation reads the print settings, the same order as in
    // restoreValuesAndReturnError.
    setDefaults(ppd, panelTable.get());
    host::NSNotificationCenter::defaultCenter().addObserver(
        *this, std::string{kUpdatePaperSizeSelector},
        host::kPMPrintDestinationPaperDidChangeNotification, nullptr);
    finishCreation();
    return true;
  }

  pdePluginCallbackObject.reset();
  pluginBundle.reset();
  mSession.object = nullptr;  // the session record borrowed them
  mSession.Bundle = nullptr;
  return false;
}

// Reads the rows and writes them straight back, so the print settings receive the panel's values
// even if the user never touches a control.
void PanelSkeleton::finishCreation() {
  getPPDSettingsFromPrintSettings();
  writePPDSettingsToPrintSettings();
  updateUI();
}

// --- Tables and view ----------------------------------------------------------------------------

void PanelSkeleton::ControlTable() {
  installPanelTable();
  createControlTable();
}

// Rebuilds the rows from the definition, in its order. They start without a value, and showValues
// passes over such rows until one has been read.
void PanelSkeleton::installPanelTable() {
  panelTable.reset();
  std::vector<PanelTableRow> rows;
  rows.reserve(definition_.panelRows.size());
  for (const PanelRowSpec& spec : definition_.panelRows) {
    rows.push_back(PanelTableRow{outletControl(spec.outlet), spec.kind, spec.settingKey,
                                 stringOrNull(spec.labelKey), nullptr, spec.withColon});
  }
  panelTable = std::make_unique<PanelTable>(std::move(rows));
  initializeUI(ppd, panelTable.get(), definition_.panelKind);
}

void PanelSkeleton::createControlTable() {
  std::vector<PDEControlDataSource> sources;
  sources.reserve(definition_.controlSources.size());
  for (const ControlSourceSpec& spec : definition_.controlSources) {
    // An empty outlet name stands for a source without a control of its own; it is entered with a
    // null control instead of being looked up.
    sources.push_back(
        {spec.id, spec.outlet.empty() ? nullptr : outletControl(spec.outlet), spec.kind, spec.key});
  }
  CTblCreate(&mCTLtableRef, sources, definition_.controlSourceCount, ppd);
}

bool PanelSkeleton::loadNib() {
  return pluginBundle != nullptr && pluginBundle->loadNibNamed(definition_.bundleName, *this);
}

// Creates on demand what initWithCallback has not: normally both tests fail and the existing view
// is returned. If the nib cannot be loaded the result is null, and the next call tries again.
toolkit::NSView* PanelSkeleton::panelView() {
  if (pdeView == nullptr) loadNib();
  if (panelTable == nullptr) ControlTable();
  return pdeView.get();
}

// The view is handled here; any other name is offered to the outlets that connectOutlets visits.
// False means that no outlet was connected.
bool PanelSkeleton::setOutlet(std::string_view name, const toolkit::NSObjectRef& object) {
  if (name == "pdeView") {
    return toolkit::connectOutlet(name, object, toolkit::outlet("pdeView", pdeView));
  }
  OutletVisitor visit{name, object};
  connectOutlets(visit);
  return visit.connected();
}

// Uses the same visitor as setOutlet, but without an object, which makes the visit a lookup by
// name.
toolkit::NSControl* PanelSkeleton::outletControl(std::string_view name) {
  OutletVisitor visit{name};
  connectOutlets(visit);
  return visit.control();
}

// --- The panel protocol -------------------------------------------------------------------------

cf::StringRef PanelSkeleton::panelName() {
  // Only a title that was found is kept; after a null result the next call looks it up again.
  if (thePDEName == nullptr) thePDEName = localizedString(cf::str("PDETitle").get());
  return thePDEName;
}

cf::StringRef PanelSkeleton::panelKind() {
  return cf::String::createWithUTF8(definition_.panelKind);
}

void PanelSkeleton::willShow() { updateUI(); }

bool PanelSkeleton::shouldHide() { return true; }

bool PanelSkeleton::saveValuesAndReturnError(toolkit::NSObjectRef* /*error*/) {
  writePPDSettingsToPrintSettings();
  return true;
}

// Without a table the defaults and the reading have nothing to fill, so only a message is logged,
// yet the result is still true.
bool PanelSkeleton::restoreValuesAndReturnError(toolkit::NSObjectRef* /*error*/) {
  setDefaults(ppd, panelTable.get());
  if (panelTable != nullptr) {
    getPPDSettingsFromPrintSettings();
  } else {
    toolkit::NSLog("%s", definition_.log.restoreValues);
  }
  writePPDSettingsToPrintSettings();
  updateUI();
  return true;
}

cf::ArrayRef PanelSkeleton::supportedPPDOptionKeys() {
  return CustomSupportedPPDOptionKeys(panelTable.get());
}

void PanelSkeleton::PPDOptionKeyValueDidChange(const cf::String* /*option*/,
                                               const cf::String* /*choice*/) {}

cf::DictionaryRef PanelSkeleton::summaryInfo() {
  auto summary = cf::MutableDictionary::create();
  auto order = cf::MutableArray::create();
  if (panelTable == nullptr) {
    toolkit::NSLog("%s", definition_.log.summaryInfo);
    return summary;
  }
  for (const PanelTableRow& row : panelTable->rows()) {
    if (row.kind == kPanelKindStaticText || row.labelKey == nullptr) continue;
    auto title = localizedString(row.labelKey.get());
    auto value = getLocalizeValueFromControl(&row, ppd);
    // A row needs both texts, so that the order array and the dictionary name the same titles.
    if (title == nullptr || value == nullptr) continue;
    // The title is appended before the next line moves it into the dictionary; the other way round
    // the array would get an emptied reference.
    order->appendValue(title);
    summary->setValue(std::move(title), std::move(value));
  }
  summary->setValue(kSummaryDisplayOrderKey, std::move(order));
  return summary;
}

// Copies the ticket to the root at the last moment before printing, and never holds the job back.
bool PanelSkeleton::shouldPrint() {
  ticketCopyToRoot(printSettings(), printSession());
  return true;
}

std::vector<host::PDEPanelControl> PanelSkeleton::panelControls() {
  std::vector<host::PDEPanelControl> controls;
  if (panelTable == nullptr) return controls;
  for (const PanelTableRow& row : panelTable->rows()) {
    if (row.control == nullptr) continue;
    host::PDEPanelControl control;
    control.control = row.control;
    if (mCTLtableRef != nullptr) {
      const std::int32_t id = CTblGetID(mCTLtableRef.get(), row.control);
      // CTblGetID answers -1 for a control that is not in the table; the ID then keeps its
      // default.
      if (id != -1) control.controlID = id;
    }
    if (row.settingKey != nullptr) control.settingKey = row.settingKey;
    controls.push_back(std::move(control));
  }
  return controls;
}

// --- Messages -----------------------------------------------------------------------------------

bool PanelSkeleton::respondsToSelector(std::string_view selector) const {
  // Must name the same selectors as performSelector, or a message is announced that is not
  // handled, or the reverse.
  return selector == definition_.actionSelector || selector == kUpdatePaperSizeSelector ||
         PDEPanel::respondsToSelector(selector);
}

bool PanelSkeleton::performSelector(std::string_view selector, toolkit::NSObject* argument) {
  if (selector == definition_.actionSelector) {
    panelAction(argument);
    return true;
  }
  if (selector == kUpdatePaperSizeSelector) {
    // The cast gives null for an argument of another type, which is fine because updatePaperSize
    // does not look at it.
    updatePaperSize(dynamic_cast<toolkit::NSNotification*>(argument));
    return true;
  }
  return PDEPanel::performSelector(selector, argument);
}

// --- Refresh, actions and values ----------------------------------------------------------------

void PanelSkeleton::updateUI() {
  UpdateCST();
  getPPDSettingsFromPrintSettings();
  showValues();
}

void PanelSkeleton::showValues() {
  if (panelTable == nullptr) {
    toolkit::NSLog("%s", definition_.log.updateUI);
    return;
  }
  for (PanelTableRow& row : panelTable->rows()) {
    if (row.value != nullptr) setPPDValueToControl(&row, row.value.get());
  }
}

void PanelSkeleton::UpdateCST() {
  if (mPPDCstTable == nullptr) return;
  // Each pass starts with everything enabled, so a control disabled under an earlier choice does
  // not stay so once the constraint no longer applies.
  mEnableALL(mCTLtableRef.get());
  UpdateUIConstraintsPPDArgument(mPPDCstTable, mPPDCstTableCount, definition_.ppdKeyTable,
                                 definition_.ppdKeyTableRows, mCTLtableRef.get(), mOVSession);
}

void PanelSkeleton::updatePaperSize(toolkit::NSNotification* /*notification*/) { updateUI(); }

// The new value goes from the control to the ticket, and updateUI then reads it back into the
// rows. A sender without a row in the control table causes just the refresh.
void PanelSkeleton::panelAction(toolkit::NSObject* sender) {
  const std::int32_t id = CTblGetID(mCTLtableRef.get(), sender);
  if (const PDEControlData* row = PDEControlDataGetByID(mCTLtableRef.get(), id)) {
    UpdateTicketWithPDEControl(row, mOVSession);
  }
  updateUI();
}

void PanelSkeleton::writePPDSettingsToPrintSettings() {
  ticketWritePrintSettings(panelTable.get(), printSettings(), printSession());
}

void PanelSkeleton::getPPDSettingsFromPrintSettings() {
  ticketGetPrintSettings(panelTable.get(), printSettings(), printSession());
}

// --- Helpers ------------------------------------------------------------------------------------

cf::StringRef PanelSkeleton::localizedString(const cf::String* key) const {
  if (key == nullptr) return nullptr;
  // The panel kind doubles as the bundle identifier here, so a definition's panelKind must match
  // the identifier of the bundle that holds its strings.
  const auto bundle = host::NSBundle::bundleWithIdentifier(definition_.panelKind);
  return bundle != nullptr ? bundle->localizedStringForKey(key) : nullptr;
}

// Null before initWithCallback and after it has failed; the ticket functions are then handed that
// null.
host::PMPrintSettings* PanelSkeleton::printSettings() const noexcept {
  return pdePluginCallbackObject != nullptr ? pdePluginCallbackObject->printSettings() : nullptr;
}

host::PMPrintSession* PanelSkeleton::printSession() const noexcept {
  return pdePluginCallbackObject != nullptr ? pdePluginCallbackObject->printSession() : nullptr;
}

// --- The plug-in --------------------------------------------------------------------------------

PanelPlugIn::~PanelPlugIn() = default;

bool PanelPlugIn::initWithBundle(const std::shared_ptr<host::NSBundle>& bundle) {
  // The first bundle given is kept, and later calls do not replace it.
  if (Bundle == nullptr) Bundle = bundle;
  return true;
}

// An empty list means that this type of dialog gets no panel; nullopt means that the print
// dialog's panel could not be made or initialized.
std::optional<std::vector<std::shared_ptr<host::PDEPanel>>> PanelPlugIn::PDEPanelsForType(
    std::string_view type, const std::shared_ptr<host::PDEPluginCallback>& hostInfo) {
  std::vector<std::shared_ptr<host::PDEPanel>> panels;
  if (type != host::kPDEPanelTypePrintDialog) return panels;
  auto panel = makePanel();
  if (panel == nullptr || !panel->initWithCallback(hostInfo, Bundle)) return std::nullopt;
  panels.push_back(std::move(panel));
  return panels;
}

}  // namespace vezel4::panelkit
