#pragma once
// What the dialog's tests run in: plug-in folders of links to the bundles of this build (the real
// panels and the boundary test bundle), and a print dialog opened on a PPD with such a folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialog/print_dialog.h"
#include "host/system.h"
#include "panels/panel_bundles.h"
#include "test_support.h"

namespace vezel4::dialog::testing {

using testing_support::CaseName;
using testing_support::TemporaryFolder;

// The built bundle folders.
inline const std::string kSecurityBundle = SECURITY_BUNDLE_DIR;
inline const std::string kImageLayoutBundle = IMAGELAYOUT_BUNDLE_DIR;
inline const std::string kFinishingBundle = FINISHING_BUNDLE_DIR;
inline const std::string kSetupBundle = SETUP_BUNDLE_DIR;
inline const std::string kBoundaryABundle = BOUNDARY_A_BUNDLE_DIR;
inline const std::string kBoundaryBBundle = BOUNDARY_B_BUNDLE_DIR;
// The folder the build lays every panel bundle out in.
inline const std::string kBuildPluginFolder = BUILD_PLUGIN_FOLDER;

inline std::string productPpd() { return VEZEL4_PRODUCT_PPD; }
inline std::string fixture(const std::string& name) {
  return std::string{DIALOG_FIXTURES} + "/" + name;
}
// A fixture PPD of the panels' tests.
inline std::string panelsFixture(const std::string& name) {
  return std::string{PANELS_FIXTURES} + "/" + name;
}

// A plug-in folder holding, under the names given, links to bundle folders.
class PluginFolder {
 public:
  explicit PluginFolder(const std::vector<std::pair<std::string, std::string>>& bundles) {
    for (const auto& [name, target] : bundles) {
      std::error_code failure;
      std::filesystem::create_directory_symlink(target, folder_.path() / name, failure);
      EXPECT_FALSE(failure) << name << ": " << failure.message();
    }
  }
  [[nodiscard]] std::string path() const { return folder_.path().string(); }
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TemporaryFolder folder_;
};

// The panels of the product under their own names, as the build lays them out.
inline std::vector<std::pair<std::string, std::string>> productBundles() {
  std::vector<std::pair<std::string, std::string>> bundles;
  for (const std::string_view name : panels::kPanelBundleNames) {
    const std::string folder = std::string{name} + ".bundle";
    bundles.emplace_back(folder, kBuildPluginFolder + "/" + folder);
  }
  return bundles;
}
// The feature panels (every panel of the product but the Security page) under their own names.
inline std::vector<std::pair<std::string, std::string>> featureBundles() {
  auto bundles = productBundles();
  std::erase_if(bundles, [](const auto& bundle) { return bundle.first == "SecurityPanel.bundle"; });
  return bundles;
}

// A print dialog on `ppd` for the printer "Queue1" with the panels of `folder`, on the system
// version the host sets at start-up; the alerts it saw are kept in `alerts`.
struct OpenDialog {
  explicit OpenDialog(const std::string& folder, const std::string& ppd = productPpd(),
                      std::shared_ptr<host::PMPrintSettings> settings = nullptr) {
    Expected<std::unique_ptr<PrintDialog>, std::string> opened =
        PrintDialog::open({"Queue1", ppd, std::nullopt}, std::move(settings),
                          [this](const std::string& message) { seen.push_back(message); });
    if (!opened) {
      ADD_FAILURE() << opened.error();
      return;
    }
    dialog = *std::move(opened);
    if (const Expected<void, std::string> loaded = dialog->loadPanels(folder); !loaded) {
      ADD_FAILURE() << loaded.error();
      dialog.reset();
    }
  }
  [[nodiscard]] explicit operator bool() const noexcept { return dialog != nullptr; }
  PrintDialog* operator->() const noexcept { return dialog.get(); }
  PrintDialog& operator*() const noexcept { return *dialog; }

  // The panel made from the bundle `bundleName`, or null.
  [[nodiscard]] const DialogPanel* panel(std::string_view bundleName) const {
    for (const DialogPanel& made : dialog->panels()) {
      if (made.bundleName == bundleName) return &made;
    }
    return nullptr;
  }
  // The control with the nib identifier `outlet` in the bundle's panel, as a T, or null.
  template <class T>
  [[nodiscard]] T* control(std::string_view bundleName, std::string_view outlet) const {
    const DialogPanel* made = panel(bundleName);
    return made != nullptr && made->view != nullptr
               ? dynamic_cast<T*>(made->view->viewWithIdentifier(outlet))
               : nullptr;
  }
  // The text stored under `key` in the printer's model dictionary, or "(none)".
  [[nodiscard]] std::string stored(std::string_view key) const {
    const cf::Dictionary* model = dialog->modelDictionary();
    const auto* value = model != nullptr ? cf::as<cf::String>(model->getValue(key)) : nullptr;
    return value != nullptr ? value->utf8() : "(none)";
  }

  host::ScopedSystemVersion systemVersion{host::kHostSystemVersion};
  std::vector<std::string> seen;
  std::unique_ptr<PrintDialog> dialog;
};

// The bundle names of the dialog's panels, in order.
inline std::vector<std::string> bundleNames(const PrintDialog& dialog) {
  std::vector<std::string> names;
  for (const DialogPanel& panel : dialog.panels()) names.push_back(panel.bundleName);
  return names;
}

}  // namespace vezel4::dialog::testing
