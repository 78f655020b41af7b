// A trivial panel bundle, built exactly as the panel bundles are, that exercises the boundary
// between the host and a bundle: the plug-in protocol, the nib with a class of the bundle's own,
// the strings table, the print settings, notifications and alerts.
//
// What it does, so that a host can check it from outside:
// - at creation it stores a mutable dictionary under "boundary" in the print settings, with
//   "ppdMatches" = "True" when the session data kPMPPDReference holds the callback's PPD;
// - its action (sent by every control) writes "agree" ("True"/"False") and "mode" (the selected
//   item's represented object) into that dictionary, read back from the settings each time;
// - each destination-paper change adds one to "paperChanges";
// - shouldPrint refuses with an alert while the check box is off, and otherwise copies every
//   entry of the dictionary to the top level of the print settings;
// - the secure field upper-cases what the user types;
// - summaryInfo reports how many panels this copy of the bundle has made ("Panels made") and the
//   system version the bundle's Gestalt answers ("System version", absent when unavailable).

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/ppd.h"
#include "host/host.h"
#include "toolkit/toolkit.h"

#ifndef BOUNDARY_PANEL_KIND
#error "BOUNDARY_PANEL_KIND names the panel kind (the bundle identifier)"
#endif

namespace {

using namespace vezel4;
using cf::str;

// Panels made by this copy of the bundle's code.
int panelsMade = 0;

class BoundarySecureField final : public toolkit::NSSecureTextField {
 public:
  static constexpr std::string_view kClassName =
      "BoundarySecureField_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  void textDidChange(const toolkit::NSNotification& notification) override {
    std::u16string text{stringValue()->characters()};
    for (char16_t& c : text) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    setStringValue(cf::String::createWithCharacters(text));
    toolkit::NSSecureTextField::textDidChange(notification);
  }
};

class BoundaryPanel final : public host::PDEPanel {
 public:
  static constexpr std::string_view kClassName =
      "BoundaryPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  ~BoundaryPanel() override { host::NSNotificationCenter::defaultCenter().removeObserver(*this); }

  bool initWithCallback(const std::shared_ptr<host::PDEPluginCallback>& callback,
                        const std::shared_ptr<host::NSBundle>& bundle) {
    callback_ = callback;
    bundle_ = bundle;
    ppd_ = callback->ppdFile();
    if (ppd_ == nullptr || !bundle->loadNibNamed("BoundaryPanel", *this) || pdeView == nullptr) {
      return false;
    }
    ++panelsMade;
    fillModePopUp();
    if (agreeCheckBox != nullptr) agreeCheckBox->setTitle(bundle->localizedStringForKey("Agree"));
    auto model = cf::MutableDictionary::create();
    model->setValue("ppdMatches", str(sessionCarriesThePPD() ? "True" : "False"));
    host::PMPrintSettingsSetValue(callback->printSettings(), "boundary", model, false);
    host::NSNotificationCenter::defaultCenter().addObserver(
        *this, "updatePaperSize:", host::kPMPrintDestinationPaperDidChangeNotification, nullptr);
    return true;
  }

  bool setOutlet(std::string_view name, const toolkit::NSObjectRef& object) override {
    return toolkit::connectOutlet(name, object, toolkit::outlet("pdeView", pdeView),
                                  toolkit::outlet("modeStaticText", modeStaticText),
                                  toolkit::outlet("modePopUp", modePopUp),
                                  toolkit::outlet("agreeCheckBox", agreeCheckBox),
                                  toolkit::outlet("secretEditText", secretEditText));
  }

  bool respondsToSelector(std::string_view selector) const override {
    return selector == "BoundaryAction:" || selector == "updatePaperSize:";
  }

  bool performSelector(std::string_view selector, toolkit::NSObject* argument) override {
    if (selector == "BoundaryAction:") {
      BoundaryAction(argument);
      return true;
    }
    if (selector == "updatePaperSize:") {
      updatePaperSize();
      return true;
    }
    return false;
  }

  toolkit::NSView* panelView() override { return pdeView.get(); }
  cf::StringRef panelName() override { return bundle_->localizedStringForKey("PDETitle"); }
  cf::StringRef panelKind() override { return str(BOUNDARY_PANEL_KIND); }
  void willShow() override {}
  bool shouldHide() override { return true; }
  bool saveValuesAndReturnError(toolkit::NSObjectRef*) override { return true; }
  bool restoreValuesAndReturnError(toolkit::NSObjectRef*) override { return true; }
  cf::ArrayRef supportedPPDOptionKeys() override { return cf::Array::create({str("WaitMode")}); }
  void PPDOptionKeyValueDidChange(const cf::String*, const cf::String*) override {}

  cf::DictionaryRef summaryInfo() override {
    auto summary = cf::MutableDictionary::create();
    summary->setValue("Panels made", cf::Number::create(panelsMade));
    std::int32_t version = 0;
    if (host::Gestalt(host::gestaltSystemVersion, &version) == host::noErr) {
      summary->setValue("System version", cf::Number::create(version));
    }
    summary->setValue("Summary Display Order", cf::Array::create({str("Panels made")}));
    return summary;
  }

  bool shouldPrint() override {
    cf::MutableDictionary* model = modelDictionary();
    if (model == nullptr) return false;
    if (!cf::equal(model->getValue("agree"), str("True").get())) {
      const auto format = bundle_->localizedStringForKey("CheckFirst");
      const auto title = bundle_->localizedStringForKey("Agree");
      toolkit::NSAlert::alertWithMessageText(cf::String::createWithFormat(*format, {title.get()}),
                                             nullptr, nullptr, nullptr, str(""))
          ->runModal();
      return false;
    }
    host::PMPrintSettings* settings = callback_->printSettings();
    for (const auto& [key, value] : model->keysAndValues()) {
      if (const auto* name = cf::as<cf::String>(key.get())) {
        host::PMPrintSettingsSetValue(settings, name, value, false);
      }
    }
    return true;
  }

 private:
  void BoundaryAction(toolkit::NSObject* sender) {
    cf::MutableDictionary* model = modelDictionary();
    if (model == nullptr) return;
    if (sender == agreeCheckBox) {
      model->setValue("agree",
                      str(agreeCheckBox->state() == toolkit::NSOnState ? "True" : "False"));
    } else if (sender == modePopUp && modePopUp->selectedItem() != nullptr) {
      model->setValue("mode", cf::share(modePopUp->selectedItem()->representedObject()));
    }
    modeStaticText->setTextColor(toolkit::NSColor::grayColor());
  }

  void updatePaperSize() {
    cf::MutableDictionary* model = modelDictionary();
    if (model == nullptr) return;
    const auto* count = cf::as<cf::Number>(model->getValue("paperChanges"));
    model->setValue("paperChanges",
                    cf::Number::create((count != nullptr ? count->int64Value() : 0) + 1));
  }

  // The dictionary stored at creation, fetched from the settings (never cached).
  cf::MutableDictionary* modelDictionary() const {
    cf::Object* value = nullptr;
    if (host::PMPrintSettingsGetValue(callback_->printSettings(), "boundary", &value) !=
        host::noErr) {
      return nullptr;
    }
    return cf::as<cf::MutableDictionary>(value);
  }

  bool sessionCarriesThePPD() const {
    cf::Object* data = nullptr;
    if (host::PMSessionGetDataFromSession(callback_->printSession(), host::kPMPPDReference,
                                          &data) != host::noErr) {
      return false;
    }
    const auto* bytes = cf::as<cf::Data>(data);
    if (bytes == nullptr || bytes->length() != static_cast<long>(sizeof(ppd_file_t*))) return false;
    ppd_file_t* carried = nullptr;
    std::memcpy(&carried, bytes->bytes().data(), sizeof carried);
    return carried == ppd_;
  }

  void fillModePopUp() {
    if (modePopUp == nullptr) return;
    modePopUp->removeAllItems();
    const ppd_option_t* option = cupsapi::findOption(*ppd_, "WaitMode");
    if (option == nullptr) return;
    for (int i = 0; i < option->num_choices; ++i) {
      const ppd_choice_t& choice = option->choices[i];
      modePopUp->addItemWithTitle(
          cf::String::createWithCString(choice.text, cf::kCFStringEncodingISOLatin1));
      modePopUp->itemAtIndex(i)->setRepresentedObject(
          cf::String::createWithCString(choice.choice, cf::kCFStringEncodingASCII));
    }
  }

  std::shared_ptr<host::PDEPluginCallback> callback_;
  std::shared_ptr<host::NSBundle> bundle_;
  ppd_file_t* ppd_ = nullptr;
  std::shared_ptr<toolkit::NSView> pdeView;
  toolkit::NSTextField* modeStaticText = nullptr;
  toolkit::NSPopUpButton* modePopUp = nullptr;
  toolkit::NSButton* agreeCheckBox = nullptr;
  toolkit::NSSecureTextField* secretEditText = nullptr;
};

class BoundaryPanelPlugIn final : public host::PDEPlugIn {
 public:
  static constexpr std::string_view kClassName =
      "BoundaryPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  bool initWithBundle(const std::shared_ptr<host::NSBundle>& bundle) override {
    if (Bundle == nullptr) Bundle = bundle;
    return true;
  }

  std::optional<std::vector<std::shared_ptr<host::PDEPanel>>> PDEPanelsForType(
      std::string_view type, const std::shared_ptr<host::PDEPluginCallback>& hostInfo) override {
    std::vector<std::shared_ptr<host::PDEPanel>> panels;
    if (type != host::kPDEPanelTypePrintDialog) return panels;
    auto panel = std::make_shared<BoundaryPanel>();
    if (hostInfo == nullptr || !panel->initWithCallback(hostInfo, Bundle)) return std::nullopt;
    panels.push_back(std::move(panel));
    return panels;
  }

 private:
  std::shared_ptr<host::NSBundle> Bundle;
};

}  // namespace

VEZEL4_BUNDLE_ENTRY_POINT(BoundaryPanelPlugIn, BoundaryPanel, BoundarySecureField)
