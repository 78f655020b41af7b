#pragma once
// What the framework's tests run in: a print dialog as the host sets it up (the PPD opened and
// its defaults marked by libcups, a session carrying the PPD and the current printer, print
// settings and a page format behind the plug-in callback) and the records a panel embeds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "cf/cf.h"
#include "cupsapi/ppd.h"
#include "host/host.h"
#include "panelkit/session.h"
#include "panelkit/session_records.h"
#include "test_support/case_name.h"

namespace vezel4::panelkit::testing {

// The path of the fixture `name` (panelkit/tests/fixtures).
inline std::string fixture(std::string_view name) {
  return std::string{PANELKIT_FIXTURES} + "/" + std::string{name};
}
// The product's PPD.
inline const char* productPpd() { return VEZEL4_PRODUCT_PPD; }

using testing_support::CaseName;

// A print dialog for the PPD at `ppdPath` with `queue` as the current printer (none when empty).
// Dialogs given the same settings share them, as panels of one dialog do. While it lives the
// system version is the one the hosts set at start-up (host::kHostSystemVersion); a case that
// runs on an older system sets its own with a host::ScopedSystemVersion inside that.
struct Dialog {
  explicit Dialog(const std::string& ppdPath, std::string_view queue = "Queue1",
                  std::shared_ptr<host::PMPrintSettings> sharedSettings = nullptr)
      : systemVersion(host::kHostSystemVersion),
        ppd(cupsapi::openPpd(ppdPath.c_str())),
        session(std::make_shared<host::PMPrintSession>()),
        settings(sharedSettings != nullptr ? std::move(sharedSettings)
                                           : std::make_shared<host::PMPrintSettings>()),
        pageFormat(std::make_shared<host::PMPageFormat>(
            std::make_shared<host::PMPaper>(cf::str("A4"), 595.0, 842.0))) {
    if (ppd != nullptr) cupsapi::markDefaults(*ppd);
    session->setPPD(ppd.get());
    if (!queue.empty()) {
      session->setCurrentPrinter(
          std::make_shared<host::PMPrinter>(cf::str(queue), cf::str("Test printer")));
    }
    callback =
        std::make_shared<host::PrintDialogCallback>(ppd.get(), session, settings, pageFormat);
  }

  [[nodiscard]] ppd_file_t* ppdFile() const { return ppd.get(); }

  host::ScopedSystemVersion systemVersion;
  cupsapi::PpdFile ppd;
  std::shared_ptr<host::PMPrintSession> session;
  std::shared_ptr<host::PMPrintSettings> settings;
  std::shared_ptr<host::PMPageFormat> pageFormat;
  std::shared_ptr<host::PrintDialogCallback> callback;
};

// The records a panel object embeds, filled as a panel fills them at creation (its session
// record pointing at its callback object and its core context; the core context initialised
// when `initialize` is set).
struct PanelRecords {
  explicit PanelRecords(host::PDEPluginCallback* callback, bool initialize = true) {
    mSession.object = callback;
    mSession.Context = &mCoreContext;
    if (initialize) PDECoreOnInitialize(mOVSession);
  }
  explicit PanelRecords(const Dialog& dialog, bool initialize = true)
      : PanelRecords(dialog.callback.get(), initialize) {}
  PanelRecords(const PanelRecords&) = delete;
  PanelRecords& operator=(const PanelRecords&) = delete;

  PDECoreContext mCoreContext;
  OVSession mSession;
  OVSession* mOVSession = &mSession;
};

// The model dictionary "vezel4" → `queue` of `settings`, read without making anything; null when
// a level is missing.
inline cf::Dictionary* storedModel(const host::PMPrintSettings& settings, std::string_view queue) {
  auto* product = cf::as<cf::Dictionary>(settings.value("vezel4"));
  return product != nullptr ? cf::as<cf::Dictionary>(product->getValue(queue)) : nullptr;
}

// The string stored under `key` in `dictionary` as UTF-8, or "(none)".
inline std::string storedText(const cf::Dictionary* dictionary, std::string_view key) {
  const auto* value =
      dictionary != nullptr ? cf::as<cf::String>(dictionary->getValue(key)) : nullptr;
  return value != nullptr ? value->utf8() : "(none)";
}

// UTF-8 of a string, or "(null)".
inline std::string text(const cf::String* string) {
  return string != nullptr ? string->utf8() : "(null)";
}

}  // namespace vezel4::panelkit::testing
