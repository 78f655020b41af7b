#pragma once
// The print dialog's side of the Security page's tests: the page opened from its built bundle
// for a dialog on a PPD, with a preference file and a full user name of the test's own, every
// alert it shows recorded, its controls found by their outlet names, and the user's typing sent
// through the toolkit's field editor.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel_host.h"
#include "test_support.h"

namespace vezel4::panels::testing {

using security::testing::preferencePlist;
using security::testing::ScopedEnvironment;
using security::testing::ScopedPreferenceFile;

// Print-settings keys of the page.
inline constexpr const char* kUserType = "local.orvane.printers.vezel4.userType";
inline constexpr const char* kLoginName = "local.orvane.printers.vezel4.loginName";
using security::testing::kBoxFileName;
using security::testing::kBoxNumber;
using security::testing::kSectionKey;
using security::testing::kSectionName;
using security::testing::kSecureKey;
using security::testing::kSecureName;
using security::testing::kUserKey;
using security::testing::kUserName;

// The full name NSFullUserName gives for the scope's duration.
class ScopedFullUserName {
 public:
  explicit ScopedFullUserName(std::string name) { host::setFullUserName(std::move(name)); }
  ScopedFullUserName(const ScopedFullUserName&) = delete;
  ScopedFullUserName& operator=(const ScopedFullUserName&) = delete;
  ~ScopedFullUserName() { host::setFullUserName(std::nullopt); }
};

// Records the message of every alert shown during its lifetime and dismisses it.
class AlertRecorder {
 public:
  AlertRecorder()
      : presenter_([this](const toolkit::NSAlert& alert) {
          messages_.push_back(alert.messageText().utf8());
          informative_.push_back(alert.informativeText().utf8());
          buttons_.push_back(alert.defaultButtonTitle().utf8() +
                             (alert.alternateButtonTitle() != nullptr ? "+alternate" : "") +
                             (alert.otherButtonTitle() != nullptr ? "+other" : ""));
          return toolkit::NSAlertDefaultReturn;
        }) {}
  [[nodiscard]] const std::vector<std::string>& messages() const noexcept { return messages_; }
  [[nodiscard]] const std::vector<std::string>& informativeTexts() const noexcept {
    return informative_;
  }
  [[nodiscard]] const std::vector<std::string>& buttons() const noexcept { return buttons_; }
  void clear() {
    messages_.clear();
    informative_.clear();
    buttons_.clear();
  }

 private:
  std::vector<std::string> messages_;
  std::vector<std::string> informative_;
  std::vector<std::string> buttons_;
  toolkit::ScopedAlertPresenter presenter_;
};

// The Security page of a dialog on `ppd`, as a user meets it.
struct SecurityPage {
  explicit SecurityPage(const std::string& ppd = productPpd(),
                        std::optional<std::string> preferences = std::nullopt,
                        std::shared_ptr<host::PMPrintSettings> settings = nullptr)
      : preferenceFile(std::move(preferences)),
        fullName("Ann Example"),
        dialog(ppd, kQueue, std::move(settings)),
        panel(kSecurityBundle, dialog) {}
  ~SecurityPage() { toolkit::NSText::fieldEditor().endEditing(); }

  [[nodiscard]] toolkit::NSPopUpButton* waitMode() const { return panel.popUp("waitModePopUp"); }
  [[nodiscard]] toolkit::NSButton* authentication() const {
    return panel.checkBox("userAuthenticationCheckBox");
  }
  [[nodiscard]] toolkit::NSButton* accountTrack() const {
    return panel.checkBox("sectionManagementCheckBox");
  }
  [[nodiscard]] toolkit::NSMatrix* userType() const {
    return panel.control<toolkit::NSMatrix>("userRadioButton");
  }
  [[nodiscard]] toolkit::NSTextField* field(std::string_view outlet) const {
    return panel.control<toolkit::NSTextField>(outlet);
  }

  // The value stored under `key` in the model dictionary ("(none)" when there is none).
  [[nodiscard]] std::string stored(std::string_view key) const {
    return storedText(storedModel(*dialog.settings, kQueue), key);
  }
  // The value at the top level of the print settings ("(none)" when there is none).
  [[nodiscard]] std::string printed(std::string_view key) const {
    const auto* value = cf::as<cf::String>(dialog.settings->value(key));
    return value != nullptr ? value->utf8() : "(none)";
  }

  // The user picks the output mode `choice`; false when the pop-up refuses.
  bool chooseMode(std::string_view choice) const { return choose(waitMode(), choice); }
  // The user clicks user authentication on, then the private (row 1) or public (row 0) user.
  bool authenticateAs(long row) const {
    toolkit::NSButton* box = authentication();
    toolkit::NSMatrix* matrix = userType();
    if (box == nullptr || matrix == nullptr) return false;
    if (box->state() != toolkit::NSOnState && !box->performClick()) return false;
    return matrix->userSelectCellAtRow(row, 0);
  }

  // The user clicks into the field, selects `selection` (the whole text when not given), types
  // or pastes `text` (or, for an empty one, presses backspace) and presses Return. False when
  // the field takes no input.
  bool type(std::string_view outlet, const std::u16string& text,
            std::optional<toolkit::NSRange> selection = std::nullopt) const {
    toolkit::NSTextField* target = field(outlet);
    toolkit::NSText* editor = target != nullptr ? target->beginEditing() : nullptr;
    if (editor == nullptr) return false;
    editor->setSelectedRange(
        selection.value_or(toolkit::NSRange{0, target->stringValue()->length()}));
    const bool changed = text.empty() ? editor->deleteBackward()
                                      : editor->insertText(*cf::String::createWithCharacters(text));
    return changed && editor->insertNewline();
  }
  bool type(std::string_view outlet, std::string_view utf8) const {
    const cf::StringRef text = cf::str(utf8);
    return type(outlet, std::u16string{text->characters()});
  }

  ScopedPreferenceFile preferenceFile;
  ScopedFullUserName fullName;
  AlertRecorder alerts;
  Dialog dialog;
  OpenPanel panel;
};

}  // namespace vezel4::panels::testing
