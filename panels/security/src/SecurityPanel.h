#pragma once
// The classes of the Security page: the output mode (secure print with an ID and a password,
// storing into a numbered document box with a file name), user authentication (public or
// private user, with name and password) and account track (section name and password).
//
// The panel keeps the skeleton's creation, tables and protocol and replaces what the page does
// in its own way:
//   ControlTable   the text fields are tied to their rows (OVTextFieldSetup) and a password
//                  field that is no secure field is hidden (OVTextFieldClassCheck)
//   finishCreation the stored values read, then a refresh (which stores first)
//   updateUI       store, constraint pass, read back, show (text fields also remember what they
//                  show), then the page's own enabling rules (SecurityEnableControls)
//   panelAction    (SecurityAction:) the sender's value goes into its row before the refresh
//   saving and restoring the values: encoded names and numbers, encrypted passwords, the login
//                  name; advanced security from the preference file (security_values.h)
//   shouldHide, saveValuesAndReturnError, restoreValuesAndReturnError, shouldPrint, summaryInfo
//
// Secrets: a password field's text goes only into its row and, encrypted, into the model
// dictionary. The panel never puts a password, its password text or a cipher byte into a log
// line, a summary, an alert or any other text it shows.

#include <cstdint>
#include <string_view>

#include "panelkit/control_table.h"
#include "panelkit/panel.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"

namespace vezel4::security {

class SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final : public panelkit::PanelSkeleton {
 public:
  static constexpr std::string_view kClassName =
      "SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650() noexcept;

  // The panel table (null until the tables are built).
  [[nodiscard]] panelkit::PanelTable* SecurityTable() const noexcept { return panelTable.get(); }

  // Abort editing (without committing) in every enabled text field of the panel table; true.
  bool shouldHide() override;
  // A refresh, then the check with LoadTiming false (a mode whose field is missing is switched
  // back and the page refreshed); true whatever the check found.
  bool saveValuesAndReturnError(toolkit::NSObjectRef* error) override;
  // PPD defaults, then the stored values over them, then a refresh; true.
  bool restoreValuesAndReturnError(toolkit::NSObjectRef* error) override;
  // A refresh and the check with LoadTiming true: false (nothing handed to the job, nothing
  // reset) when a required field is missing. Otherwise the stored box number is rewritten as its
  // integer (leading zeros go) and the model dictionary is copied to the top level of the print
  // settings: true.
  bool shouldPrint() override;
  // The page's lines: the output mode and, for it, the secure ID or the box file name and
  // number (the number as its integer); the authentication type and, for a private user, the
  // user name; the account-track switch and, when on, the section name. Never a password.
  [[nodiscard]] cf::DictionaryRef summaryInfo() override;

  // The check of the fields the chosen modes need: true when nothing is missing; otherwise one
  // alert listing every finding (a line each, in table order) and false. With LoadTiming false
  // (saving) each failing mode is reset in the panel table (the output mode to the PPD's
  // default, user authentication off) and the page refreshed after the alert.
  bool SecurityErrorCheck(bool LoadTiming);

 private:
  void connectOutlets(panelkit::OutletVisitor& visit) override;
  void ControlTable() override;
  void finishCreation() override;
  void updateUI() override;
  void panelAction(toolkit::NSObject* sender) override;
  void writePPDSettingsToPrintSettings() override;
  void getPPDSettingsFromPrintSettings() override;

  // The page's own enabling rules, by the output mode's selected position and the state of the
  // check boxes and the radio buttons; they never change a value.
  void SecurityEnableControls();
  // Adds the summary line of the panel-table row at `index` (nothing for -1, a missing title or
  // value).
  void summarySupport(long index, cf::MutableDictionary& summary, cf::MutableArray& order);
  // The panel-table row of `control`, or null.
  [[nodiscard]] panelkit::PanelTableRow* rowOf(const toolkit::NSControl* control) noexcept;

  std::uint8_t flagAdmin = 0;  // administrator mode: never (checkPPDModelName accepts no PPD)

  toolkit::NSPopUpButton* waitModePopUp = nullptr;
  toolkit::NSButton* userAuthenticationCheckBox = nullptr;
  toolkit::NSButton* sectionManagementCheckBox = nullptr;
  toolkit::NSButton* advancedSecurityCheckBox = nullptr;
  toolkit::NSMatrix* userRadioButton = nullptr;
  // The text fields. The password outlets take any text field, so that a nib that makes one a
  // plain field still connects it and OVTextFieldClassCheck can hide it.
  toolkit::NSTextField* secureIDEditText = nullptr;
  toolkit::NSTextField* securePasswordEditText = nullptr;
  toolkit::NSTextField* boxFileNameEditText = nullptr;
  toolkit::NSTextField* boxNumberEditText = nullptr;
  toolkit::NSTextField* userNameEditText = nullptr;
  toolkit::NSTextField* userPasswordEditText = nullptr;
  toolkit::NSTextField* sectionNameEditText = nullptr;
  toolkit::NSTextField* sectionPasswordEditText = nullptr;
  toolkit::NSTextField* waitModeStaticText = nullptr;
  toolkit::NSTextField* secureTitleStaticText = nullptr;
  toolkit::NSTextField* secureIDStaticText = nullptr;
  toolkit::NSTextField* securePasswordStaticText = nullptr;
  toolkit::NSTextField* boxTitleStaticText = nullptr;
  toolkit::NSTextField* boxFileNameStaticText = nullptr;
  toolkit::NSTextField* boxNumberStaticText = nullptr;
  toolkit::NSTextField* userNameStaticText = nullptr;
  toolkit::NSTextField* userPasswordStaticText = nullptr;
  toolkit::NSTextField* sectionNameStaticText = nullptr;
  toolkit::NSTextField* sectionPasswordStaticText = nullptr;
};

class SecurityPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final
    : public panelkit::PanelPlugInOf<SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650> {
 public:
  static constexpr std::string_view kClassName =
      "SecurityPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";
};

}  // namespace vezel4::security
