#include "SecurityPanel.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "SecurityUtil.h"
#include "contract/job_options.h"
#include "contract/output_modes.h"
#include "contract/security_fields.h"
#include "host/system.h"
#include "panelkit/control_binding.h"
#include "panelkit/ticket.h"
#include "security/edit_text.h"
#include "security/security_tables.h"
#include "security/security_values.h"
#include "security/text_field.h"

namespace vezel4::security {
namespace {

using panelkit::checkBoxRow;
using panelkit::kControlKindCheckBox;
using panelkit::kControlKindPopupButton;
using panelkit::kControlKindStaticText;
using panelkit::kPanelKindEditText;
using panelkit::kPanelKindStaticText;
using panelkit::labelRow;
using panelkit::PanelRowSpec;
using panelkit::PanelTableRow;
using panelkit::popUpRow;
using panelkit::RelatedControls;

constexpr std::string_view kPanelKind = "local.orvane.print.pde.vezel4.Security";

// The preference file's key (no job option: the filter has its own, contract::kAdvancedSecurity).
constexpr std::string_view kAdvancedSecurityPreference = "OVAdvancedSecurity";

// When the output-mode pop-up is disabled by a constraint, its label turns gray with it.
constexpr std::int32_t si32RelatedWaitMode[] = {450, -1};
// The 1 counts the ID 450 alone, not the -1 that ends the array. A second related control would
// need its ID before the -1 and a count of 2.
constexpr RelatedControls stRelatedWaitMode{1, si32RelatedWaitMode};

// The null label key means that the radio buttons have no title of their own; summaryInfo names
// the user type on the authentication line instead.
constexpr PanelRowSpec radioRow(std::string_view outlet, const char* settingKey) {
  return {outlet, panelkit::kPanelKindRadioMatrix, settingKey, nullptr, false};
}
// The label key is what summarySupport localises as the title of the field's summary line, so it
// matches the key of the static text beside the field.
constexpr PanelRowSpec editTextRow(std::string_view outlet, const char* settingKey,
                                   const char* labelKey) {
  return {outlet, kPanelKindEditText, settingKey, labelKey, false};
}
// A group's title: its localised text without a colon.
constexpr PanelRowSpec titleRow(std::string_view outlet, const char* labelKey) {
  return {outlet, kPanelKindStaticText, nullptr, labelKey, false};
}

// The panel table: the controls, then the labels, in the page's order.
constexpr PanelRowSpec SecurityPanelRows[] = {
    popUpRow("waitModePopUp", contract::kWaitMode),
    checkBoxRow("userAuthenticationCheckBox", contract::kAuthentication),
    checkBoxRow("sectionManagementCheckBox", contract::kSectionManagement),
    radioRow("userRadioButton", contract::kUserType),
    editTextRow("secureIDEditText", contract::kSecureName, "SecureID"),
    editTextRow("securePasswordEditText", contract::kSecureKey, "SecurePass"),
    editTextRow("boxFileNameEditText", contract::kBoxFileName, "BoxFileName"),
    editTextRow("boxNumberEditText", contract::kBoxNumber, "BoxNumber"),
    editTextRow("userNameEditText", contract::kUserName, "UserName"),
    editTextRow("userPasswordEditText", contract::kUserKey, "UserPass"),
    editTextRow("sectionNameEditText", contract::kSectionName, "SectionName"),
    editTextRow("sectionPasswordEditText", contract::kSectionKey, "SectionPass"),
    labelRow("waitModeStaticText", contract::kWaitMode),
    titleRow("secureTitleStaticText", "SecureTitle"),
    labelRow("secureIDStaticText", "SecureID"),
    labelRow("securePasswordStaticText", "SecurePass"),
    titleRow("boxTitleStaticText", "BoxTitle"),
    labelRow("boxFileNameStaticText", "BoxFileName"),
    labelRow("boxNumberStaticText", "BoxNumber"),
    labelRow("userNameStaticText", "UserName"),
    labelRow("userPasswordStaticText", "UserPass"),
    labelRow("sectionNameStaticText", "SectionName"),
    labelRow("sectionPasswordStaticText", "SectionPass"),
};

// Every field of the contract is a text field of the page.
static_assert(std::all_of(contract::kSecurityFields.begin(), contract::kSecurityFields.end(),
                          [](const contract::SecurityField& field) {
                            return std::any_of(
                                std::begin(SecurityPanelRows), std::end(SecurityPanelRows),
                                [&](const PanelRowSpec& row) {
                                  return row.kind == kPanelKindEditText &&
                                         std::string_view{row.settingKey} == field.key;
                                });
                          }));

// The alert keys of each field a mode or feature requires (the required keys of myEditInfTable,
// contract/output_modes.h). A save that finds one missing resets the output mode when an output
// mode requires it, else user authentication.
struct RequiredField {
  const char* settingKey;
  std::string_view actionKey;
  std::string_view itemKey;
};
constexpr RequiredField kRequiredFields[] = {
    {contract::kSecureName, "SecurePrint", "SecureID"},
    {contract::kBoxNumber, "StoreInBox", "BoxNumber"},
    {contract::kUserName, "OVAuthentication", "UserName"},
};

// Compares the text of the keys, not their addresses. Null for a key without an entry, and
// SecurityErrorCheck then passes over the row, so a newly required key needs an entry in
// kRequiredFields as well.
const RequiredField* requiredField(std::string_view settingKey) noexcept {
  for (const RequiredField& field : kRequiredFields) {
    if (settingKey == field.settingKey) return &field;
  }
  return nullptr;
}

// A required field without its alert does not compile.
static_assert(std::all_of(contract::kSecurityFields.begin(), contract::kSecurityFields.end(),
                          [](const contract::SecurityField& field) {
                            return !field.required ||
                                   std::any_of(
                                       std::begin(kRequiredFields), std::end(kRequiredFields),
                                       [&](const RequiredField& alert) {
                                         return field.key == std::string_view{alert.settingKey};
                                       });
                          }));

// The output mode at `position` of the pop-up: the page relies on the order of the PPD's WaitMode
// choices, which is the contract's (position 1 secure print, 2 and 3 the box modes); null for no
// selection or a position past the known modes (a choice that needs no field).
const contract::OutputMode* modeAtPosition(long position) noexcept {
  if (position < 0 || static_cast<std::size_t>(position) >= contract::kOutputModes.size())
    return nullptr;
  return &contract::kOutputModes[static_cast<std::size_t>(position)];
}

// True when `mode` uses one of `keys`.
bool usesAny(const contract::OutputMode* mode, std::initializer_list<const char*> keys) noexcept {
  return mode != nullptr && std::any_of(keys.begin(), keys.end(), [&](const char* key) {
           return contract::usesField(*mode, key);
         });
}

// Builds a separate string object, so that a row and the dictionary do not share one. It takes a
// reference: callers test their pointer first.
cf::StringRef copyOf(const cf::String& value) {
  return cf::String::createWithCharacters(value.characters());
}

bool isOn(const toolkit::NSButton* checkBox) noexcept {
  return checkBox != nullptr && checkBox->state() == toolkit::NSOnState;
}

// Goes by the control's class, not by its key. The write and the read pass both ask this, and they
// have to agree: a password stored through the cipher must also be read through it.
bool isSecureField(const toolkit::NSControl* control) {
  return control != nullptr && control->isKindOfClass<toolkit::NSSecureTextField>();
}

// One line of the page's enabling tables: the fields enabled or disabled, their labels black or
// gray.
void enableGroup(std::initializer_list<toolkit::NSControl*> fields,
                 std::initializer_list<toolkit::NSTextField*> labels, bool enabled) {
  // Null entries are skipped, so an outlet that is not connected does not keep the rest of its
  // group from being updated.
  for (toolkit::NSControl* field : fields) {
    if (field != nullptr) field->setEnabled(enabled);
  }
  for (toolkit::NSTextField* label : labels) {
    if (label != nullptr) {
      label->setTextColor(enabled ? toolkit::NSColor::blackColor() : toolkit::NSColor::grayColor());
    }
  }
}

}  // namespace

const panelkit::PPDKeyTableRow SetupPPDKeyTableSecurity[kSetupPPDKeyTableSecurityRows + 1] = {
    panelkit::ppdKeyRow(contract::kWaitMode, 400, &stRelatedWaitMode),
    panelkit::ppdKeyRow(contract::kAuthentication, 401, nullptr),
    panelkit::ppdKeyRow(contract::kSectionManagement, 402, nullptr),
    {},
};

const panelkit::ControlSourceSpec SecurityControlSources[kSecurityControlSourceCount + 1] = {
    {400, "waitModePopUp", kControlKindPopupButton, contract::kWaitMode},
    {401, "userAuthenticationCheckBox", kControlKindCheckBox, contract::kAuthentication},
    {402, "sectionManagementCheckBox", kControlKindCheckBox, contract::kSectionManagement},
    {450, "waitModeStaticText", kControlKindStaticText, contract::kWaitMode},
    {},
};

namespace {

// The Security page logs no line of its own when it has no panel table.
constexpr panelkit::PanelDefinition SecurityPanelDefinition{
    .bundleName = "SecurityPanel",
    .panelKind = kPanelKind,
    .actionSelector = "SecurityAction:",
    .log = {},
    .panelRows = SecurityPanelRows,
    .controlSources = SecurityControlSources,
    .controlSourceCount = kSecurityControlSourceCount,
    .ppdKeyTable = SetupPPDKeyTableSecurity,
    .ppdKeyTableRows = kSetupPPDKeyTableSecurityRows,
};

}  // namespace

// The definition and the tables it points to have static storage, so they outlive the panel
// whatever the base class keeps of them.
SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::
    SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept
    : PanelSkeleton(SecurityPanelDefinition) {}

// The strings must match the outlet names in SecurityPanelRows and SecurityControlSources.
// advancedSecurityCheckBox is in neither table, so the passes over the rows do not save, load or
// check it; its state comes from the preference file.
void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::connectOutlets(
    panelkit::OutletVisitor& visit) {
  visit("waitModePopUp", waitModePopUp);
  visit("userAuthenticationCheckBox", userAuthenticationCheckBox);
  visit("sectionManagementCheckBox", sectionManagementCheckBox);
  visit("advancedSecurityCheckBox", advancedSecurityCheckBox);
  visit("userRadioButton", userRadioButton);
  visit("secureIDEditText", secureIDEditText);
  visit("securePasswordEditText", securePasswordEditText);
  visit("boxFileNameEditText", boxFileNameEditText);
  visit("boxNumberEditText", boxNumberEditText);
  visit("userNameEditText", userNameEditText);
  visit("userPasswordEditText", userPasswordEditText);
  visit("sectionNameEditText", sectionNameEditText);
  visit("sectionPasswordEditText", sectionPasswordEditText);
  visit("waitModeStaticText", waitModeStaticText);
  visit("secureTitleStaticText", secureTitleStaticText);
  visit("secureIDStaticText", secureIDStaticText);
  visit("securePasswordStaticText", securePasswordStaticText);
  visit("boxTitleStaticText", boxTitleStaticText);
  visit("boxFileNameStaticText", boxFileNameStaticText);
  visit("boxNumberStaticText", boxNumberStaticText);
  visit("userNameStaticText", userNameStaticText);
  visit("userPasswordStaticText", userPasswordStaticText);
  visit("sectionNameStaticText", sectionNameStaticText);
  visit("sectionPasswordStaticText", sectionPasswordStaticText);
}

// --- Tables and creation -------------------------------------------------------------------------

void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::ControlTable() {
  // The order matters: the field setup gives each text field a pointer to its row, so the rows
  // must exist first. If the table were ever installed anew, the setup would have to run again, or
  // the fields would keep pointers to the old rows.
  installPanelTable();
  OVTextFieldSetup(panelTable.get());
  OVTextFieldClassCheck(panelTable.get());
  createControlTable();
}

void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::finishCreation() {
  // Reads the ticket before updateUI, because updateUI starts by writing the rows: otherwise
  // values the rows hold from creation could replace those stored in the ticket.
  getPPDSettingsFromPrintSettings();
  updateUI();
}

// The pointer is borrowed from the panel table; null when the control has no row. Callers here
// have already made sure that panelTable is set.
PanelTableRow* SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::rowOf(
    const toolkit::NSControl* control) noexcept {
  const long index = panelkit::searchTableIndex(panelTable.get(), control);
  return index >= 0 ? &panelTable->rows()[static_cast<std::size_t>(index)] : nullptr;
}

// --- The panel protocol --------------------------------------------------------------------------

bool SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::shouldHide() {
  // Ends any edit still open in an enabled text field. Accepted typing is not lost by this, since
  // textDidChange has already copied it into the row. Hiding is not refused.
  if (panelTable != nullptr) {
    for (const PanelTableRow& row : panelTable->rows()) {
      if (row.kind == kPanelKindEditText && row.control != nullptr && row.control->isEnabled()) {
        row.control->abortEditing();
      }
    }
  }
  return true;
}

bool SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::saveValuesAndReturnError(
    toolkit::NSObjectRef* /*error*/) {
  // updateUI comes first so that the check sees the current enabled states. With false the check
  // turns back a mode whose required field is missing, which is why the save goes on and reports
  // success even after an alert.
  updateUI();
  SecurityErrorCheck(false);
  return true;
}

bool SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::restoreValuesAndReturnError(
    toolkit::NSObjectRef* /*error*/) {
  // Defaults first, then the ticket on top: a key the ticket holds replaces the row's value, and a
  // key it lacks leaves the row alone. Both must come before updateUI, which writes the rows out.
  panelkit::setDefaults(ppd, panelTable.get());
  if (panelTable != nullptr) getPPDSettingsFromPrintSettings();
  updateUI();
  return true;
}

bool SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::shouldPrint() {
  updateUI();
  if (!SecurityErrorCheck(true)) return false;
  if (cf::MutableDictionary* model =
          panelkit::ticketGetModelDictionary(printSettings(), printSession())) {
    cf::StringRef boxNumber;
    LoadEditTextNumber(model, contract::kBoxNumber, &boxNumber);
    if (boxNumber != nullptr && !boxNumber->empty()) {
      SaveEditTextNumber(model, contract::kBoxNumber,
                         cf::str(std::to_string(boxNumber->intValue())).get());
    }
  }
  panelkit::ticketCopyToRoot(printSettings(), printSession());
  return true;
}

// --- Refresh and actions -------------------------------------------------------------------------

void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::updateUI() {
  // The rows go out before UpdateCST runs and are read back after it, so whatever that step
  // changes in the dictionary reaches the rows and then the controls. A control's new value that
  // is not yet in its row would be replaced by the old one here.
  writePPDSettingsToPrintSettings();
  UpdateCST();
  getPPDSettingsFromPrintSettings();
  if (panelTable == nullptr) return;
  showValues();
  // A text field's row holds what the field shows, and the field remembers it as the last
  // accepted text (a refused change goes back to it).
  for (PanelTableRow& row : panelTable->rows()) {
    // A row whose value is null stays null even if its control shows some text, so the write pass
    // goes on skipping its key.
    if (row.kind != kPanelKindEditText || row.value == nullptr || row.control == nullptr) continue;
    row.value = copyOf(*row.control->stringValue());
    if (auto* field = dynamic_cast<EditTextField*>(row.control)) {
      field->setOldValue(row.value.get());
    }
  }
  // Comes last because it reads the controls, not the rows: the pop-up, check boxes and radio
  // buttons must already show the new values.
  SecurityEnableControls();
}

void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::SecurityEnableControls() {
  // Output mode, by the selected position of the pop-up (none selected counts as -1): a group is
  // enabled when the mode at that position uses its fields.
  const contract::OutputMode* mode =
      modeAtPosition(waitModePopUp != nullptr ? waitModePopUp->indexOfSelectedItem() : -1);
  enableGroup({secureIDEditText, securePasswordEditText},
              {secureTitleStaticText, secureIDStaticText, securePasswordStaticText},
              usesAny(mode, {contract::kSecureName, contract::kSecureKey}));
  enableGroup({boxFileNameEditText, boxNumberEditText},
              {boxTitleStaticText, boxFileNameStaticText, boxNumberStaticText},
              usesAny(mode, {contract::kBoxFileName, contract::kBoxNumber}));

  // User authentication: the radio buttons follow the check box, the user's fields need the
  // private user too (the mixed state counts as off).
  const bool authentication = isOn(userAuthenticationCheckBox);
  if (userRadioButton != nullptr) userRadioButton->setEnabled(authentication);
  const bool privateUser = userRadioButton != nullptr && userRadioButton->selectedRow() == 1;
  enableGroup({userNameEditText, userPasswordEditText},
              {userNameStaticText, userPasswordStaticText}, authentication && privateUser);

  // Account track.
  enableGroup({sectionNameEditText, sectionPasswordEditText},
              {sectionNameStaticText, sectionPasswordStaticText}, isOn(sectionManagementCheckBox));

  // Advanced security is shown only in administrator mode, which no PPD allows.
  if (advancedSecurityCheckBox != nullptr) {
    advancedSecurityCheckBox->setEnabled(flagAdmin != 0);
    advancedSecurityCheckBox->setHidden(!panelkit::checkPPDModelName(ppd));
  }
}

void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::panelAction(toolkit::NSObject* sender) {
  // The sender is looked up in two tables. The control table knows the pop-up and the check boxes,
  // which are PPD options and go to the session here; a text field or the radio matrix has no row
  // there and is handled by the panel table below.
  const std::int32_t id = panelkit::CTblGetID(mCTLtableRef.get(), sender);
  if (const panelkit::PDEControlData* row =
          panelkit::PDEControlDataGetByID(mCTLtableRef.get(), id)) {
    panelkit::UpdateTicketWithPDEControl(row, mOVSession);
  }
  if (panelTable == nullptr) return;
  const long index = panelkit::searchTableIndex(panelTable.get(), sender);
  if (index >= 0) {
    PanelTableRow& row = panelTable->rows()[static_cast<std::size_t>(index)];
    // The control's new value must reach its row before updateUI, which would otherwise write the
    // old value and show it again, undoing the user's choice.
    if (row.kind != kPanelKindStaticText) row.value = panelkit::getPPDValueFromControl(&row);
  }
  updateUI();
}

// --- Values --------------------------------------------------------------------------------------

void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::writePPDSettingsToPrintSettings() {
  cf::MutableDictionary* model =
      panelkit::ticketGetModelDictionary(printSettings(), printSession());
  if (model == nullptr) return;
  if (panelTable != nullptr) {
    for (const PanelTableRow& row : panelTable->rows()) {
      if (row.kind == kPanelKindStaticText || row.settingKey == nullptr || row.value == nullptr) {
        continue;
      }
      if (row.kind == kPanelKindEditText && !row.value->empty()) {
        if (GetEditTextType(row.settingKey) == kEditTextTypeNumeric) {
          SaveEditTextNumber(model, row.settingKey, row.value.get());
        } else if (isSecureField(row.control)) {
          SaveEditTextPassword(model, row.settingKey, kPasswordKeyId, kPasswordKeySubId,
                               row.value.get());
        } else {
          SaveEditText(model, row.settingKey, row.value.get());
        }
      } else {
        // The choices as they are, and an emptied field as "" (it overwrites an earlier value).
        model->setValue(row.settingKey, copyOf(*row.value));
      }
    }
  }
  model->setValue(contract::kLoginName, host::NSFullUserName());
}

void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::getPPDSettingsFromPrintSettings() {
  cf::MutableDictionary* model =
      panelkit::ticketGetModelDictionary(printSettings(), printSession());
  bool advancedSecurity = false;
  cf::StringRef preference;
  // Read on each refresh, so a change to the file takes effect at the next updateUI. Without the
  // setting the check box keeps its state and advancedSecurity stays false. This runs before the
  // test for a model, so the check box follows the file even without a ticket.
  if (OVPropertyGetString(kAdvancedSecurityPreference, &preference)) {
    advancedSecurity = preference->equalsUTF8("On");
    if (advancedSecurityCheckBox != nullptr) {
      advancedSecurityCheckBox->setState(advancedSecurity ? toolkit::NSOnState
                                                          : toolkit::NSOffState);
    }
  }
  if (model == nullptr || panelTable == nullptr) return;

  for (PanelTableRow& row : panelTable->rows()) {
    if (row.kind == kPanelKindStaticText || row.settingKey == nullptr) continue;
    const auto* stored = cf::as<cf::String>(model->getValue(row.settingKey));
    // Starts as a copy of the stored string. That is already the final value for the pop-up, check
    // boxes and radio buttons; for a text field the loaders below replace it with the decoded
    // text, and leave it as it is when the text does not decode.
    cf::StringRef value = stored != nullptr ? copyOf(*stored) : nullptr;
    // A text field's stored text is decoded; "" is taken as it is, and an absent value (or one
    // that is no string) leaves the row as it was.
    if (row.kind == kPanelKindEditText && !(stored != nullptr && stored->empty())) {
      if (GetEditTextType(row.settingKey) == kEditTextTypeNumeric) {
        LoadEditTextNumber(model, row.settingKey, &value);
      } else if (isSecureField(row.control)) {
        // With advanced security the passwords are not read back: the fields keep theirs.
        if (advancedSecurity) continue;
        LoadEditTextPassword(model, row.settingKey, kPasswordKeyId, kPasswordKeySubId, &value);
      } else {
        LoadEditText(model, row.settingKey, &value);
      }
    }
    if (value != nullptr) row.value = std::move(value);
  }
}

// --- Validation ----------------------------------------------------------------------------------

bool SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::SecurityErrorCheck(bool LoadTiming) {
  using Util = SecurityUtil_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650;
  std::u16string collected;
  if (panelTable != nullptr) {
    for (const PanelTableRow& row : panelTable->rows()) {
      if (row.settingKey == nullptr || !IsEditTextRequired(row.settingKey)) continue;
      const RequiredField* field = requiredField(row.settingKey);
      if (field == nullptr || row.control == nullptr || !row.control->isEnabled()) continue;
      // The box number: a number that must not be 0.
      const bool refusesZero = !contract::findSecurityField(row.settingKey)->zeroRefused.empty();
      const bool empty = IsEmptyEditText(row.control);
      if (!empty && !(refusesZero && IsZeroEditText(row.control))) continue;

      const cf::StringRef message =
          refusesZero && !empty
              ? Util::BoxNumberZeroValueAlert(kPanelKind)
              : Util::SecurityEmptyAlert(kPanelKind, field->actionKey, field->itemKey, LoadTiming);
      if (!LoadTiming) {
        if (!contract::isRequiredByAnOutputMode(row.settingKey)) {
          if (PanelTableRow* authentication = rowOf(userAuthenticationCheckBox)) {
            authentication->value = cf::str("False");
          }
        } else if (PanelTableRow* outputMode = rowOf(waitModePopUp)) {
          if (cf::StringRef mode = panelkit::getDefaultValueFromPPD(ppd, contract::kWaitMode)) {
            outputMode->value = std::move(mode);
          }
        }
      }
      if (message != nullptr) {
        collected.append(message->characters());
        collected.push_back(u'\n');
      }
    }
  }
  if (collected.empty()) return true;
  Util::showAlert(cf::String::createWithCharacters(collected));
  if (!LoadTiming) updateUI();
  return false;
}

// --- Summary -------------------------------------------------------------------------------------

void SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::summarySupport(
    long index, cf::MutableDictionary& summary, cf::MutableArray& order) {
  // A negative index is what the search gives for a control without a row; such a control adds no
  // line.
  if (panelTable == nullptr || index < 0) return;
  const PanelTableRow& row = panelTable->rows()[static_cast<std::size_t>(index)];
  cf::StringRef title = localizedString(row.labelKey.get());
  cf::StringRef value = panelkit::getLocalizeValueFromControl(&row, ppd);
  if (title == nullptr || value == nullptr) return;
  // Shows the number in the form shouldPrint stores: "007" appears as "7".
  if (row.labelKey->equalsUTF8("BoxNumber")) value = cf::str(std::to_string(value->intValue()));
  // Must come before the next statement, which moves title away.
  order.appendValue(title);
  summary.setValue(std::move(title), std::move(value));
}

cf::DictionaryRef SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::summaryInfo() {
  auto summary = cf::MutableDictionary::create();
  auto order = cf::MutableArray::create();
  if (panelTable == nullptr) return summary;
  const auto lineOf = [&](const toolkit::NSControl* control) {
    summarySupport(panelkit::searchTableIndex(panelTable.get(), control), *summary, *order);
  };
  const auto valueOf = [&](const toolkit::NSControl* control) {
    const PanelTableRow* row = rowOf(control);
    return row != nullptr ? panelkit::getPPDValueFromControl(row) : nullptr;
  };
  const auto is = [](const cf::StringRef& value, std::string_view text) {
    return value != nullptr && value->equalsUTF8(text);
  };

  for (const PanelTableRow& row : panelTable->rows()) {
    if (row.settingKey == nullptr) continue;
    const std::string_view key = row.settingKey;
    if (key == contract::kWaitMode) {
      lineOf(row.control);
      // The fields of the mode at the selected position, in the table's order, but the passwords.
      const contract::OutputMode* mode =
          modeAtPosition(waitModePopUp != nullptr ? waitModePopUp->indexOfSelectedItem() : -1);
      for (const PanelTableRow& field : panelTable->rows()) {
        if (mode != nullptr && field.kind == kPanelKindEditText && field.settingKey != nullptr &&
            !IsEditTextPassword(field.settingKey) && contract::usesField(*mode, field.settingKey)) {
          lineOf(field.control);
        }
      }
    } else if (key == contract::kAuthentication) {
      // The authentication line names the user type whether or not authentication is on.
      cf::StringRef title = localizedString(cf::str(contract::kAuthentication).get());
      const bool privateUser = is(valueOf(userAuthenticationCheckBox), "True") &&
                               is(valueOf(userRadioButton), "private");
      cf::StringRef type =
          localizedString(cf::str(privateUser ? "UserTypePrivate" : "UserTypePublic").get());
      if (title != nullptr && type != nullptr) {
        order->appendValue(title);
        summary->setValue(std::move(title), std::move(type));
      }
      if (privateUser) lineOf(userNameEditText);
    } else if (key == contract::kSectionManagement) {
      lineOf(row.control);
      if (is(valueOf(sectionManagementCheckBox), "True")) lineOf(sectionNameEditText);
    }
  }
  summary->setValue(panelkit::kSummaryDisplayOrderKey, std::move(order));
  return summary;
}

}  // namespace vezel4::security
