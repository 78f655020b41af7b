// The host side of the plug-in boundary: opens the boundary test bundles as the print dialog
// does (dlopen, RTLD_LOCAL) and checks that the host and the bundle share the print settings and
// the controls, that each bundle has its own copy of its code, and that a bundle exports nothing
// but its entry point.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "cupsapi/ppd.h"
#include "host/host.h"
#include "toolkit/toolkit.h"

namespace vezel4 {
namespace {

using cf::str;

// The job and dialog objects a host makes for one printer, on the system version the hosts set
// at start-up.
class Dialog : public testing::Test {
 protected:
  void SetUp() override {
    ppd_ = cupsapi::openPpd(BOUNDARY_PPD);
    ASSERT_NE(ppd_, nullptr);
    session_ = std::make_shared<host::PMPrintSession>();
    session_->setCurrentPrinter(std::make_shared<host::PMPrinter>(str("Vezel4_Test"), str("Test")));
    session_->setPPD(ppd_.get());
    settings_ = std::make_shared<host::PMPrintSettings>();
    format_ =
        std::make_shared<host::PMPageFormat>(std::make_shared<host::PMPaper>(str("A4"), 595, 842));
    callback_ =
        std::make_shared<host::PrintDialogCallback>(ppd_.get(), session_, settings_, format_);
  }

  // Opens a bundle, makes its plug-in and the panel it offers.
  std::shared_ptr<host::PDEPanel> openPanel(const char* dir,
                                            std::shared_ptr<host::PDEPlugIn>& plugIn) {
    bundle_ = host::NSBundle::bundleWithPath(dir);
    if (bundle_ == nullptr) return nullptr;
    plugIn = std::dynamic_pointer_cast<host::PDEPlugIn>(bundle_->createPrincipalObject());
    if (plugIn == nullptr || !plugIn->initWithBundle(bundle_)) return nullptr;
    auto panels = plugIn->PDEPanelsForType(host::kPDEPanelTypePrintDialog, callback_);
    if (!panels || panels->size() != 1) return nullptr;
    return panels->front();
  }

  cf::MutableDictionary* boundaryDictionary() const {
    cf::Object* value = nullptr;
    if (host::PMPrintSettingsGetValue(settings_.get(), "boundary", &value) != host::noErr)
      return nullptr;
    return cf::as<cf::MutableDictionary>(value);
  }

  const host::ScopedSystemVersion systemVersion_{host::kHostSystemVersion};
  cupsapi::PpdFile ppd_;
  std::shared_ptr<host::PMPrintSession> session_;
  std::shared_ptr<host::PMPrintSettings> settings_;
  std::shared_ptr<host::PMPageFormat> format_;
  std::shared_ptr<host::PDEPluginCallback> callback_;
  std::shared_ptr<host::NSBundle> bundle_;
};

TEST_F(Dialog, OpensTheBundleFolderAndMakesItsPrincipalClass) {
  auto bundle = host::NSBundle::bundleWithPath(BOUNDARY_A_DIR);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->bundleIdentifier()->utf8(), "local.vezel4.test.BoundaryA");
  EXPECT_EQ(bundle->principalClassName(),
            "BoundaryPanelPlugIn_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650");
  EXPECT_EQ(host::NSBundle::bundleWithIdentifier("local.vezel4.test.BoundaryA"), bundle);
  EXPECT_NE(bundle->pathForResource("BoundaryPanel", "nib"), std::nullopt);
  EXPECT_EQ(bundle->localizedStringForKey("PDETitle")->utf8(), "Boundary");  // UTF-16 table
  const auto object = bundle->createPrincipalObject();
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->isKindOfClass<host::PDEPlugIn>());  // typeinfo shared across the boundary
  EXPECT_TRUE(bundle->isLoaded());
  EXPECT_EQ(bundle->createInstanceOfClass("NoSuchClass_5E0C2D41"), nullptr);
}

TEST_F(Dialog, PlugInOffersItsPanelOnlyForThePrintDialogTypeAndOnlyWithAPPD) {
  auto bundle = host::NSBundle::bundleWithPath(BOUNDARY_A_DIR);
  ASSERT_NE(bundle, nullptr);
  auto plugIn = std::dynamic_pointer_cast<host::PDEPlugIn>(bundle->createPrincipalObject());
  ASSERT_NE(plugIn, nullptr);
  ASSERT_TRUE(plugIn->initWithBundle(bundle));
  const auto other = plugIn->PDEPanelsForType("00000000-0000-0000-0000-000000000000", callback_);
  ASSERT_TRUE(other.has_value());
  EXPECT_TRUE(other->empty());
  const auto noPPD =
      std::make_shared<host::PrintDialogCallback>(nullptr, session_, settings_, format_);
  EXPECT_FALSE(plugIn->PDEPanelsForType(host::kPDEPanelTypePrintDialog, noPPD).has_value());
  const auto offered = plugIn->PDEPanelsForType(host::kPDEPanelTypePrintDialog, callback_);
  ASSERT_TRUE(offered.has_value());
  ASSERT_EQ(offered->size(), 1U);
  EXPECT_EQ(offered->front()->panelKind()->utf8(), "local.vezel4.test.BoundaryA");
  EXPECT_EQ(offered->front()->panelName()->utf8(), "Boundary");
}

TEST_F(Dialog, HostAndBundleShareThePrintSettingsAndTheControls) {
  std::shared_ptr<host::PDEPlugIn> plugIn;
  const auto panel = openPanel(BOUNDARY_A_DIR, plugIn);
  ASSERT_NE(panel, nullptr);
  cf::MutableDictionary* model = boundaryDictionary();
  ASSERT_NE(model, nullptr);  // stored by the bundle, read by the host: the same mutable object
  EXPECT_TRUE(cf::equal(model->getValue("ppdMatches"), str("True").get()));

  toolkit::NSView* view = panel->panelView();
  ASSERT_NE(view, nullptr);
  auto* popUp = dynamic_cast<toolkit::NSPopUpButton*>(view->viewWithIdentifier("modePopUp"));
  auto* box = dynamic_cast<toolkit::NSButton*>(view->viewWithIdentifier("agreeCheckBox"));
  auto* label = dynamic_cast<toolkit::NSTextField*>(view->viewWithIdentifier("modeStaticText"));
  ASSERT_TRUE(popUp != nullptr && box != nullptr && label != nullptr);
  // The bundle filled the controls from the host's PPD and its strings table.
  ASSERT_EQ(popUp->numberOfItems(), 3);
  EXPECT_EQ(popUp->itemAtIndex(1)->title()->utf8(), "Secure Print");
  EXPECT_EQ(box->title()->utf8(), "I agree");

  // The host acts on the controls; the bundle's action sees the same controls and writes into
  // the dictionary the host holds.
  ASSERT_TRUE(box->performClick());
  ASSERT_TRUE(popUp->userSelectItemAtIndex(2));
  EXPECT_TRUE(cf::equal(model->getValue("agree"), str("True").get()));
  EXPECT_TRUE(cf::equal(model->getValue("mode"), str("store").get()));
  EXPECT_EQ(label->textColor(), toolkit::NSColor::grayColor());

  // An edit the host makes through the dictionary is part of the settings the bundle reads.
  model->setValue("hostEdit", str("seen"));
  EXPECT_TRUE(panel->shouldPrint());
  EXPECT_TRUE(cf::equal(settings_->value("hostEdit"), str("seen").get()));
  EXPECT_TRUE(cf::equal(settings_->value("mode"), str("store").get()));
}

TEST_F(Dialog, TheNibMakesTheBundlesOwnTextFieldClassAndTypingReachesIt) {
  std::shared_ptr<host::PDEPlugIn> plugIn;
  const auto panel = openPanel(BOUNDARY_A_DIR, plugIn);
  ASSERT_NE(panel, nullptr);
  auto* field =
      dynamic_cast<toolkit::NSTextField*>(panel->panelView()->viewWithIdentifier("secretEditText"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isKindOfClass<toolkit::NSSecureTextField>());
  toolkit::NSText* editor = field->beginEditing();
  ASSERT_NE(editor, nullptr);
  for (const char* key : {"a", "b", "c"}) ASSERT_TRUE(editor->insertText(*str(key)));
  EXPECT_EQ(field->stringValue()->utf8(), "ABC");  // the bundle's textDidChange ran
  EXPECT_TRUE(editor->endEditing());
}

TEST_F(Dialog, PaperChangesReachThePanelUntilItGoes) {
  std::shared_ptr<host::PDEPlugIn> plugIn;
  auto panel = openPanel(BOUNDARY_A_DIR, plugIn);
  ASSERT_NE(panel, nullptr);
  auto& center = host::NSNotificationCenter::defaultCenter();
  const std::size_t before = center.observerCount();
  center.postNotificationName(host::kPMPrintDestinationPaperDidChangeNotification, settings_.get());
  center.postNotificationName(host::kPMPrintDestinationPaperDidChangeNotification, nullptr);
  const auto* count = cf::as<cf::Number>(boundaryDictionary()->getValue("paperChanges"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->int64Value(), 2);
  panel.reset();
  EXPECT_EQ(center.observerCount(), before - 1);
  center.postNotificationName(host::kPMPrintDestinationPaperDidChangeNotification, nullptr);
}

TEST_F(Dialog, ThePanelsAlertGoesToTheHostsPresenter) {
  std::shared_ptr<host::PDEPlugIn> plugIn;
  const auto panel = openPanel(BOUNDARY_A_DIR, plugIn);
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> shown;
  const toolkit::ScopedAlertPresenter presenter{[&](const toolkit::NSAlert& alert) {
    shown.push_back(alert.messageText().utf8());
    return toolkit::NSAlertDefaultReturn;
  }};
  EXPECT_FALSE(panel->shouldPrint());
  EXPECT_EQ(shown, (std::vector<std::string>{"Check I agree first."}));
  EXPECT_EQ(settings_->value("ppdMatches"), nullptr);  // nothing was handed to the job
}

TEST_F(Dialog, EachBundleRunsItsOwnCopyOfTheCode) {
  std::shared_ptr<host::PDEPlugIn> plugInA;
  std::shared_ptr<host::PDEPlugIn> plugInB;
  const auto panelA = openPanel(BOUNDARY_A_DIR, plugInA);
  ASSERT_NE(panelA, nullptr);
  const auto summaryA = panelA->summaryInfo();
  const auto* madeByA = cf::as<cf::Number>(summaryA->getValue("Panels made"));
  ASSERT_NE(madeByA, nullptr);
  ASSERT_GE(madeByA->int64Value(), 1);
  const auto panelB = openPanel(BOUNDARY_B_DIR, plugInB);
  ASSERT_NE(panelB, nullptr);
  EXPECT_EQ(panelB->panelKind()->utf8(), "local.vezel4.test.BoundaryB");
  // B counts its own panels: A's count is not shared with it.
  const auto summaryB = panelB->summaryInfo();
  const auto* madeByB = cf::as<cf::Number>(summaryB->getValue("Panels made"));
  ASSERT_NE(madeByB, nullptr);
  EXPECT_EQ(madeByB->int64Value(), 1);
  const auto summaryAAfter = panelA->summaryInfo();
  const auto* madeByAAfter = cf::as<cf::Number>(summaryAAfter->getValue("Panels made"));
  ASSERT_NE(madeByAAfter, nullptr);
  EXPECT_EQ(madeByAAfter->int64Value(), madeByA->int64Value());
  EXPECT_NE(summaryB->getValue("Summary Display Order"), nullptr);
  // Opened with RTLD_LOCAL: the entry point is not visible to the process at large.
  EXPECT_EQ(::dlsym(RTLD_DEFAULT, host::kBundleEntryPointName), nullptr);
}

// The bundle's code asks the one platform library the host set the version in.
TEST_F(Dialog, TheBundleSeesTheSystemVersionTheHostSet) {
  std::shared_ptr<host::PDEPlugIn> plugIn;
  const auto panel = openPanel(BOUNDARY_A_DIR, plugIn);
  ASSERT_NE(panel, nullptr);
  const auto versionSeen = [&] {
    const auto summary = panel->summaryInfo();
    const auto* version = cf::as<cf::Number>(summary->getValue("System version"));
    return version != nullptr ? version->int64Value() : -1;
  };
  EXPECT_EQ(versionSeen(), 0x1049);
  const host::ScopedSystemVersion older{0x1039};
  EXPECT_EQ(versionSeen(), 0x1039);
}

std::set<std::string> dynamicSymbols(const std::string& options,
                                     const std::string& library = BOUNDARY_A_LIBRARY) {
  const std::string command = std::string{NM_PROGRAM} + " -D " + options + " " + library;
  std::set<std::string> symbols;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text{line};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t space = text.find_last_of(' ');
    symbols.insert(space == std::string::npos ? text : text.substr(space + 1));
  }
  ::pclose(pipe);
  return symbols;
}

// The libraries of every bundle the build makes: this test's and the panels'.
std::vector<std::string> bundleLibraries() {
  std::vector<std::string> libraries;
  const std::string joined = BUNDLE_LIBRARIES;
  for (std::size_t start = 0; start < joined.size();) {
    const std::size_t end = std::min(joined.find(':', start), joined.size());
    libraries.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return libraries;
}

TEST(BundleLibrary, ExportsOnlyTheEntryPoint) {
  const auto libraries = bundleLibraries();
  EXPECT_GE(libraries.size(), 1U);
  for (const std::string& library : libraries) {
    EXPECT_EQ(dynamicSymbols("--defined-only", library),
              (std::set<std::string>{"vezel4BundleCreateObject"}))
        << library;
  }
}

TEST(BundleLibrary, TakesThePlatformsClassesFromThePlatformLibrary) {
  // The typeinfo of the toolkit's secure text field is not in the bundle: it binds to the one in
  // libvezel4-platform.so, so isKindOfClass answers alike on both sides.
  const auto undefined = dynamicSymbols("--undefined-only");
  EXPECT_TRUE(undefined.contains("_ZTIN6vezel47toolkit17NSSecureTextFieldE"));
  EXPECT_TRUE(undefined.contains("_ZTIN6vezel44host8PDEPanelE"));
}

}  // namespace
}  // namespace vezel4
