#pragma once
// The print dialog's side of the panels' tests: each bundle opened from its built folder
// with dlopen (NSBundle), its plug-in made and asked for its panel as the dialog asks, and the
// panel's controls found by their nib identifiers (their outlet names), as a host that draws or
// scripts the panel finds them.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cf/cf.h"
#include "host/host.h"
#include "test_dialog.h"
#include "toolkit/toolkit.h"

namespace vezel4::panels::testing {

using panelkit::testing::Dialog;
using panelkit::testing::storedModel;
using panelkit::testing::storedText;
using panelkit::testing::text;

// The path of the fixture PPD `name` (panels/tests/fixtures).
inline std::string fixturePpd(std::string_view name) {
  return std::string{PANELS_FIXTURES} + "/" + std::string{name};
}
inline std::string productPpd() { return VEZEL4_PRODUCT_PPD; }

// The queue every test dialog prints to.
inline constexpr std::string_view kQueue = "Queue1";

// An empty Preferences folder of the user's for the scope's duration.
class ScopedPreferencesFolder {
 public:
  ScopedPreferencesFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "vezel4-preferences.XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    host::setPreferencesFolder(path_);
  }
  ScopedPreferencesFolder(const ScopedPreferencesFolder&) = delete;
  ScopedPreferencesFolder& operator=(const ScopedPreferencesFolder&) = delete;
  ~ScopedPreferencesFolder() {
    host::setPreferencesFolder(std::nullopt);
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

// One bundle as the dialog sees it from outside.
struct BundleInfo {
  const char* dir;         // the built bundle folder
  const char* panelClass;  // the panel class name (made by the entry point)
};

inline const BundleInfo kSecurityBundle{SECURITY_BUNDLE_DIR,
                                        "SecurityPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650"};
inline const BundleInfo kImageLayoutBundle{IMAGELAYOUT_BUNDLE_DIR,
                                           "ImageLayoutPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650"};
inline const BundleInfo kFinishingBundle{FINISHING_BUNDLE_DIR,
                                         "FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650"};
inline const BundleInfo kSetupBundle{SETUP_BUNDLE_DIR,
                                     "SetupPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650"};

// The document's paper becomes `name` (portrait, `width` × `height` points) and the dialog says
// so, as it does when the user changes the page setup.
inline void changePaper(const Dialog& dialog, std::string_view name, double width, double height) {
  dialog.pageFormat->setPaper(std::make_shared<host::PMPaper>(cf::str(name), width, height));
  host::NSNotificationCenter::defaultCenter().postNotificationName(
      host::kPMPrintDestinationPaperDidChangeNotification, dialog.settings.get());
}

// A panel offered by its bundle's plug-in for `dialog`, or null (with a test failure) when the
// bundle, its plug-in or its panel cannot be had.
class OpenPanel {
 public:
  OpenPanel(const BundleInfo& bundle, const Dialog& dialog) {
    bundle_ = host::NSBundle::bundleWithPath(bundle.dir);
    if (bundle_ == nullptr) {
      ADD_FAILURE() << "no bundle at " << bundle.dir;
      return;
    }
    plugIn_ = std::dynamic_pointer_cast<host::PDEPlugIn>(bundle_->createPrincipalObject());
    if (plugIn_ == nullptr || !plugIn_->initWithBundle(bundle_)) {
      ADD_FAILURE() << "no plug-in in " << bundle.dir;
      return;
    }
    auto panels = plugIn_->PDEPanelsForType(host::kPDEPanelTypePrintDialog, dialog.callback);
    if (!panels || panels->size() != 1) {
      ADD_FAILURE() << "the plug-in of " << bundle.dir << " offers no panel";
      return;
    }
    panel_ = panels->front();
  }

  [[nodiscard]] explicit operator bool() const noexcept { return panel_ != nullptr; }
  [[nodiscard]] host::PDEPanel& operator*() const noexcept { return *panel_; }
  [[nodiscard]] host::PDEPanel* operator->() const noexcept { return panel_.get(); }
  [[nodiscard]] const std::shared_ptr<host::PDEPanel>& shared() const noexcept { return panel_; }
  [[nodiscard]] const std::shared_ptr<host::NSBundle>& bundle() const noexcept { return bundle_; }
  void close() { panel_.reset(); }

  // The control with the nib identifier (outlet name) `outlet`, as a T; null when there is none.
  template <class T>
  [[nodiscard]] T* control(std::string_view outlet) const {
    toolkit::NSView* view = panel_ != nullptr ? panel_->panelView() : nullptr;
    return view != nullptr ? dynamic_cast<T*>(view->viewWithIdentifier(outlet)) : nullptr;
  }
  [[nodiscard]] toolkit::NSPopUpButton* popUp(std::string_view outlet) const {
    return control<toolkit::NSPopUpButton>(outlet);
  }
  [[nodiscard]] toolkit::NSButton* checkBox(std::string_view outlet) const {
    return control<toolkit::NSButton>(outlet);
  }
  [[nodiscard]] toolkit::NSTextField* label(std::string_view outlet) const {
    return control<toolkit::NSTextField>(outlet);
  }

 private:
  std::shared_ptr<host::NSBundle> bundle_;
  std::shared_ptr<host::PDEPlugIn> plugIn_;
  std::shared_ptr<host::PDEPanel> panel_;
};

// What a user sees of a pop-up: its item titles, the selected item's represented object (the
// PPD choice), whether it takes input, and which items are enabled.
struct PopUpState {
  std::vector<std::string> titles;
  std::string selected;  // "(none)" when nothing is selected
  bool enabled = false;
  bool hidden = false;
  std::vector<bool> itemsEnabled;
  friend bool operator==(const PopUpState&, const PopUpState&) = default;
};

inline PopUpState stateOf(const toolkit::NSPopUpButton& popUp) {
  PopUpState state;
  for (long i = 0; i < popUp.numberOfItems(); ++i) {
    state.titles.push_back(text(popUp.itemAtIndex(i)->title()));
    state.itemsEnabled.push_back(popUp.itemAtIndex(i)->isEnabled());
  }
  const toolkit::NSMenuItem* item = popUp.selectedItem();
  const auto* choice = item != nullptr ? cf::as<cf::String>(item->representedObject()) : nullptr;
  state.selected = choice != nullptr ? choice->utf8() : "(none)";
  state.enabled = popUp.isEnabled();
  state.hidden = popUp.isHidden();
  return state;
}

inline std::ostream& operator<<(std::ostream& out, const PopUpState& state) {
  out << "{selected " << state.selected << (state.enabled ? ", enabled" : ", disabled")
      << (state.hidden ? ", hidden" : "") << ", items";
  for (std::size_t i = 0; i < state.titles.size(); ++i) {
    out << (i == 0 ? " " : ", ") << state.titles[i] << (state.itemsEnabled[i] ? "" : " (off)");
  }
  return out << "}";
}

// The index of the item whose represented object is the PPD choice `choice`, or -1.
inline long itemOfChoice(const toolkit::NSPopUpButton& popUp, std::string_view choice) {
  return popUp.indexOfItemWithRepresentedObject(cf::str(choice).get());
}

// The user picks the item of `choice`; false when the pop-up refuses (disabled item or pop-up).
inline bool choose(toolkit::NSPopUpButton* popUp, std::string_view choice) {
  return popUp != nullptr && popUp->userSelectItemAtIndex(itemOfChoice(*popUp, choice));
}

// Whether a control takes input (enabled) or not; a missing control fails both.
inline ::testing::AssertionResult enabledIs(const toolkit::NSControl* control, bool expected) {
  if (control == nullptr) return ::testing::AssertionFailure() << "no such control";
  if (control->isEnabled() == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << control->identifier() << (expected ? " is disabled" : " is enabled");
}
inline ::testing::AssertionResult enabled(const toolkit::NSControl* control) {
  return enabledIs(control, true);
}
inline ::testing::AssertionResult disabled(const toolkit::NSControl* control) {
  return enabledIs(control, false);
}

// Whether a label is drawn gray (its control disabled) or black; a missing label fails both.
inline ::testing::AssertionResult colourIs(const toolkit::NSTextField* label,
                                           const toolkit::NSColor& colour, const char* name) {
  if (label == nullptr) return ::testing::AssertionFailure() << "no such label";
  if (label->textColor() == colour) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << label->identifier() << " is not " << name;
}
inline ::testing::AssertionResult isGray(const toolkit::NSTextField* label) {
  return colourIs(label, toolkit::NSColor::grayColor(), "gray");
}
inline ::testing::AssertionResult isBlack(const toolkit::NSTextField* label) {
  return colourIs(label, toolkit::NSColor::blackColor(), "black");
}

// The model dictionary of the test queue as key → value text, for the keys asked for ("(none)"
// for a key without a string).
inline std::vector<std::pair<std::string, std::string>> storedValues(
    const host::PMPrintSettings& settings, const std::vector<std::string>& keys) {
  std::vector<std::pair<std::string, std::string>> values;
  const cf::Dictionary* model = storedModel(settings, kQueue);
  for (const std::string& key : keys) values.emplace_back(key, storedText(model, key));
  return values;
}

// The model dictionary of the test queue, for edits a host or another panel of the dialog makes;
// null before any panel made it.
inline cf::MutableDictionary* modelOf(const host::PMPrintSettings& settings) {
  auto* product = cf::as<cf::MutableDictionary>(settings.value("vezel4"));
  return product != nullptr ? cf::as<cf::MutableDictionary>(product->getValue(kQueue)) : nullptr;
}

// The summary as (title, value) pairs in the order of "Summary Display Order".
inline std::vector<std::pair<std::string, std::string>> summaryLines(
    const cf::Dictionary& summary) {
  std::vector<std::pair<std::string, std::string>> lines;
  const auto* order = cf::as<cf::Array>(summary.getValue("Summary Display Order"));
  if (order == nullptr) return lines;
  for (long i = 0; i < order->count(); ++i) {
    const auto* title = cf::as<cf::String>(order->valueAtIndex(i));
    const auto* value = title != nullptr ? cf::as<cf::String>(summary.getValue(title)) : nullptr;
    lines.emplace_back(text(title), text(value));
  }
  return lines;
}

// The strings of an array.
inline std::vector<std::string> strings(const cf::Array* array) {
  std::vector<std::string> result;
  for (long i = 0; array != nullptr && i < array->count(); ++i) {
    result.push_back(text(cf::as<cf::String>(array->valueAtIndex(i))));
  }
  return result;
}

}  // namespace vezel4::panels::testing
