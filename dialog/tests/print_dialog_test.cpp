// The dialog sequence through the real bundles of this build: which panels it offers in which
// order, how actions make a panel current and what the panel left behind saves, why an action
// cannot be carried out, the paper actions and the print step.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialog/locations.h"
#include "dialog_support.h"
#include "toolkit/log.h"

namespace vezel4::dialog::testing {
namespace {

TEST(Panels, ComeInBundleOrderThenTheOthersByFolderName) {
  const PluginFolder folder{{{"zz-setup.bundle", kSetupBundle},
                             {"BoundaryPanelB.bundle", kBoundaryBBundle},
                             {"aa-finishing.bundle", kFinishingBundle},
                             {"Another.bundle", kBoundaryABundle},
                             {"ImageLayoutPanel.bundle", kImageLayoutBundle}}};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  EXPECT_EQ(bundleNames(*dialog),
            (std::vector<std::string>{"ImageLayoutPanel", "aa-finishing", "zz-setup", "Another",
                                      "BoundaryPanelB"}));
  std::vector<std::string> kinds;
  for (const DialogPanel& panel : dialog->panels()) {
    EXPECT_NE(panel.view, nullptr) << panel.bundleName;  // each was asked for its view
    EXPECT_EQ(panel.identifier, panel.kind);
    kinds.push_back(panel.kind);
  }
  EXPECT_EQ(kinds,
            (std::vector<std::string>{
                "local.orvane.print.pde.vezel4.ImageLayout",
                "local.orvane.print.pde.vezel4.Finishing", "local.orvane.print.pde.vezel4.Setup",
                "local.vezel4.test.BoundaryA", "local.vezel4.test.BoundaryB"}));
  const DialogPanel* finishing = dialog.panel("aa-finishing");
  ASSERT_NE(finishing, nullptr);
  EXPECT_EQ(finishing->name, "Finishing");
  EXPECT_FALSE(dialog->currentPanel());
}

TEST(Panels, EntriesThatAreNoBundlesArePassedOver) {
  PluginFolder folder{featureBundles()};
  std::ofstream{folder.folder() / "README"} << "not a bundle\n";
  std::filesystem::create_directory(folder.folder() / "Resources");
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  EXPECT_EQ(bundleNames(*dialog),
            (std::vector<std::string>{"ImageLayoutPanel", "FinishingPanel", "SetupPanel"}));
}

// A bundle folder that cannot give its panel stops the dialog: the reason names the bundle.
struct BrokenBundleCase {
  std::string name;
  std::string infoPlist;  // empty: the folder has none
  std::string reason;     // what the error says
};

class BrokenBundle : public ::testing::TestWithParam<BrokenBundleCase> {};

TEST_P(BrokenBundle, StopsTheDialog) {
  const BrokenBundleCase& c = GetParam();
  PluginFolder folder{featureBundles()};
  const auto bundle = folder.folder() / "Broken.bundle";
  std::filesystem::create_directory(bundle);
  if (!c.infoPlist.empty()) std::ofstream{bundle / "Info.plist"} << c.infoPlist;

  const toolkit::ScopedLogCapture log;  // the bundle loader logs what it could not do
  const auto dialog = PrintDialog::open({"Queue1", productPpd(), std::nullopt}, nullptr, {});
  ASSERT_TRUE(dialog) << dialog.error();
  const Expected<void, std::string> loaded = (*dialog)->loadPanels(folder.path());
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
  EXPECT_NE(loaded.error().find("Broken.bundle"), std::string::npos) << loaded.error();
}

std::string infoPlist(const std::string& library, const std::string& principalClass) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>Identifier</key><string>local.vezel4.test.Broken</string>"
         "<key>PrincipalClass</key><string>" +
         principalClass + "</string><key>Library</key><string>" + library +
         "</string></dict></plist>\n";
}

INSTANTIATE_TEST_SUITE_P(
    All, BrokenBundle,
    ::testing::Values(
        BrokenBundleCase{"NoDescription", "", "cannot open the bundle"},
        BrokenBundleCase{"NoLibrary", infoPlist("Missing.so", "MissingPlugIn"),
                         "has no print dialog plug-in"},
        // Real code, but a principal class that is no plug-in: the panel class of Finishing.
        BrokenBundleCase{"NotAPlugIn",
                         infoPlist(kFinishingBundle + "/FinishingPanel.so",
                                   "FinishingPanel_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650"),
                         "has no print dialog plug-in"}),
    CaseName{});

TEST(Panels, AFolderThatCannotBeReadStopsTheDialog) {
  const auto dialog = PrintDialog::open({"Queue1", productPpd(), std::nullopt}, nullptr, {});
  ASSERT_TRUE(dialog) << dialog.error();
  const Expected<void, std::string> loaded = (*dialog)->loadPanels("/nonexistent/plug-ins");
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("/nonexistent/plug-ins"), std::string::npos) << loaded.error();
}

TEST(Opening, APpdThatCannotBeReadGivesNoDialog) {
  TemporaryFolder folder;
  const auto garbage = folder.path() / "garbage.ppd";
  std::ofstream{garbage} << "this is no PPD\n";
  for (const std::string& path : {garbage.string(), (folder.path() / "absent.ppd").string()}) {
    const auto dialog = PrintDialog::open({"Queue1", path, std::nullopt}, nullptr, {});
    ASSERT_FALSE(dialog);
    EXPECT_NE(dialog.error().find(path), std::string::npos) << dialog.error();
  }
}

TEST(Actions, TheOwningPanelBecomesCurrentAndThePanelLeftSavesItsValues) {
  const PluginFolder folder{featureBundles()};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  auto* product = cf::as<cf::MutableDictionary>(dialog->settings().value("vezel4"));
  ASSERT_NE(product, nullptr);
  auto* model = cf::as<cf::MutableDictionary>(product->getValue("Queue1"));
  ASSERT_NE(model, nullptr);

  ASSERT_EQ(dialog->selectChoice("Staple", "1PLU"), ActionStatus::kDone);
  EXPECT_EQ(dialog->currentPanel(), 1U);
  EXPECT_EQ(dialog.stored("Staple"), "1PLU");

  // Another panel writes over the stored staple choice. An action on the current page saves
  // nothing (the stored value stays), and its refresh reads the value into the page.
  model->setValue("Staple", cf::str("2PL"));
  ASSERT_EQ(dialog->setCheckBox("Offset", true), ActionStatus::kDone);
  EXPECT_EQ(dialog->currentPanel(), 1U);
  EXPECT_EQ(dialog.stored("Staple"), "2PL");

  // Leaving Finishing for Image quality: Finishing saves what its page holds over the store.
  model->setValue("Staple", cf::str("1PRU"));
  ASSERT_EQ(dialog->selectChoice("Resolution", "1200dpi"), ActionStatus::kDone);
  EXPECT_EQ(dialog->currentPanel(), 0U);
  EXPECT_EQ(dialog.stored("Staple"), "2PL");

  // Leaving Image quality for Paper setup saves Image quality's values only.
  model->setValue("Staple", cf::str("1PRU"));
  ASSERT_EQ(dialog->selectChoice("MediaType", "Recycled"), ActionStatus::kDone);
  EXPECT_EQ(dialog->currentPanel(), 2U);
  EXPECT_EQ(dialog.stored("Staple"), "1PRU");
  EXPECT_EQ(dialog.stored("Resolution"), "1200dpi");

  // Back on Finishing, the page shows what is stored.
  ASSERT_EQ(dialog->setCheckBox("Offset", false), ActionStatus::kDone);
  EXPECT_EQ(dialog->currentPanel(), 1U);
  const auto* staple = dialog.control<toolkit::NSPopUpButton>("FinishingPanel", "staplePopUp");
  ASSERT_NE(staple, nullptr);
  EXPECT_EQ(staple->indexOfSelectedItem(), 2);  // 1 Staple (Upper Right)
}

// An action that cannot be carried out says why and changes nothing.
struct RefusedActionCase {
  std::string name;
  std::string ppd;  // empty: the product PPD
  std::function<ActionStatus(PrintDialog&)> act;
  ActionStatus expected;
};

class RefusedAction : public ::testing::TestWithParam<RefusedActionCase> {};

TEST_P(RefusedAction, SaysWhyAndChangesNothing) {
  const RefusedActionCase& c = GetParam();
  const PluginFolder folder{featureBundles()};
  const OpenDialog dialog{folder.path(), c.ppd.empty() ? productPpd() : c.ppd};
  ASSERT_TRUE(dialog);
  const auto before = dialog->jobOptions(std::nullopt);
  EXPECT_EQ(c.act(*dialog), c.expected);
  EXPECT_EQ(dialog->jobOptions(std::nullopt), before);
}

INSTANTIATE_TEST_SUITE_P(
    All, RefusedAction,
    ::testing::Values(
        RefusedActionCase{"NoSuchOption", "",
                          [](PrintDialog& d) { return d.selectChoice("Nope", "x"); },
                          ActionStatus::kNoSuchControl},
        // OVDuplex has a check box, not a pop-up; Staple a pop-up, not a check box.
        RefusedActionCase{"PopUpOfACheckBoxOption", "",
                          [](PrintDialog& d) { return d.selectChoice("OVDuplex", "True"); },
                          ActionStatus::kNoSuchControl},
        RefusedActionCase{"CheckBoxOfAPopUpOption", "",
                          [](PrintDialog& d) { return d.setCheckBox("Staple", true); },
                          ActionStatus::kNoSuchControl},
        RefusedActionCase{"NoUserRadioButtons", "",
                          [](PrintDialog& d) {
                            return d.selectRadioRow("local.orvane.printers.vezel4.userType", 1);
                          },
                          ActionStatus::kNoSuchControl},
        RefusedActionCase{
            "NoSuchField", "",
            [](PrintDialog& d) {
              return d.typeText("local.orvane.printers.vezel4.secureName", *cf::str("1234")).status;
            },
            ActionStatus::kNoSuchControl},
        RefusedActionCase{"NoSuchChoice", "",
                          [](PrintDialog& d) { return d.selectChoice("Staple", "Nope"); },
                          ActionStatus::kNoSuchItem},
        // The product PPD leaves Combination with one usable choice: the pop-up is disabled.
        RefusedActionCase{"DisabledPopUp", "",
                          [](PrintDialog& d) { return d.selectChoice("Combination", "Booklet"); },
                          ActionStatus::kDisabled},
        // No saddle stitch on A4.
        RefusedActionCase{"DisabledChoice", "",
                          [](PrintDialog& d) { return d.selectChoice("Staple", "Center"); },
                          ActionStatus::kItemDisabled},
        // partial.ppd has no Punch: its pop-up is hidden.
        RefusedActionCase{"HiddenPopUp", panelsFixture("partial.ppd"),
                          [](PrintDialog& d) { return d.selectChoice("Punch", "2Hole"); },
                          ActionStatus::kHidden},
        RefusedActionCase{"NoSuchPaper", "", [](PrintDialog& d) { return d.setPaperSize("A9"); },
                          ActionStatus::kNoSuchPaper}),
    CaseName{});

TEST(Actions, ACheckBoxIsClickedOnlyWhenItIsNotInTheStateAsked) {
  const PluginFolder folder{featureBundles()};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  auto* duplex = dialog.control<toolkit::NSButton>("FinishingPanel", "ovduplexCheckBox");
  ASSERT_NE(duplex, nullptr);
  for (const bool on : {true, true, false, false}) {
    ASSERT_EQ(dialog->setCheckBox("OVDuplex", on), ActionStatus::kDone);
    EXPECT_EQ(duplex->state(), on ? toolkit::NSOnState : toolkit::NSOffState);
    EXPECT_EQ(dialog.stored("OVDuplex"), on ? "True" : "False");
  }
  // Transparencies are never printed on both sides: once the Finishing page shows again, the box
  // takes no input. Asking for off is already done, asking for on cannot be done.
  ASSERT_EQ(dialog->selectChoice("MediaType", "Transparency"), ActionStatus::kDone);
  EXPECT_EQ(dialog->setCheckBox("OVDuplex", false), ActionStatus::kDone);
  EXPECT_FALSE(duplex->isEnabled());
  EXPECT_EQ(dialog->setCheckBox("OVDuplex", true), ActionStatus::kDisabled);
  EXPECT_EQ(dialog.stored("OVDuplex"), "False");
}

// Choices that share a title, or have none (their text is no UTF-8), are items of their own,
// each picked and sent as it is, and a constraint grays the item of its own choice.
TEST(Actions, EveryChoiceIsAnItemWhateverItsTitle) {
  const PluginFolder folder{featureBundles()};
  const OpenDialog dialog{folder.path(), panelsFixture("choice_titles.ppd")};
  ASSERT_TRUE(dialog);
  const auto* mediaType = dialog.control<toolkit::NSPopUpButton>("SetupPanel", "mediaTypePopUp");
  ASSERT_NE(mediaType, nullptr);
  const std::vector<std::pair<std::string, std::string>> expected = {{"Plain", "Plain Paper"},
                                                                     {"Thick1", "Thick Paper"},
                                                                     {"Thick2", "Thick Paper"},
                                                                     {"Labels", ""},
                                                                     {"Film", ""}};
  ASSERT_EQ(mediaType->numberOfItems(), static_cast<long>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const toolkit::NSMenuItem* item = mediaType->itemAtIndex(static_cast<long>(i));
    EXPECT_TRUE(cf::equal(item->representedObject(), cf::str(expected[i].first).get())) << i;
    EXPECT_EQ(item->title()->utf8(), expected[i].second) << i;
  }
  for (const auto& [choice, title] : expected) {
    ASSERT_EQ(dialog->selectChoice("MediaType", choice), ActionStatus::kDone) << choice;
    EXPECT_EQ(dialog.stored("MediaType"), choice);
    ASSERT_TRUE(dialog->runPrintStep().mayPrint);
    const OptionList options = dialog->jobOptions(std::nullopt);
    EXPECT_NE(
        std::find(options.begin(), options.end(), std::pair{std::string{"MediaType"}, choice}),
        options.end())
        << choice;
  }
  ASSERT_EQ(dialog->selectChoice("MediaType", "Plain"), ActionStatus::kDone);
  ASSERT_EQ(dialog->selectChoice("FrontCoverPage", "Print"), ActionStatus::kDone);
  std::vector<bool> enabled;
  for (long i = 0; i < mediaType->numberOfItems(); ++i) {
    enabled.push_back(mediaType->itemAtIndex(i)->isEnabled());
  }
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(dialog->selectChoice("MediaType", "Thick2"), ActionStatus::kItemDisabled);
  EXPECT_EQ(dialog->selectChoice("MediaType", "Film"), ActionStatus::kDone);
}

TEST(Paper, ChangesReachEveryPanel) {
  const PluginFolder folder{featureBundles()};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  auto* punch = dialog.control<toolkit::NSPopUpButton>("FinishingPanel", "punchPopUp");
  auto* staple = dialog.control<toolkit::NSPopUpButton>("FinishingPanel", "staplePopUp");
  ASSERT_NE(punch, nullptr);
  ASSERT_NE(staple, nullptr);
  EXPECT_EQ(dialog->documentPageSize(), "A4");
  ASSERT_EQ(dialog->selectChoice("Punch", "3Hole"), ActionStatus::kDone);

  // No three holes on A3: the choice is undone and disabled.
  ASSERT_EQ(dialog->setPaperSize("A3"), ActionStatus::kDone);
  EXPECT_EQ(dialog->documentPageSize(), "A3");
  EXPECT_EQ(dialog.stored("Punch"), "None");
  EXPECT_FALSE(punch->itemAtIndex(2)->isEnabled());
  const host::PMPaper* paper = dialog->pageFormat().paper();
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->name()->utf8(), "A3");
  EXPECT_EQ(paper->width(), 842);
  EXPECT_EQ(paper->height(), 1191);
  EXPECT_EQ(paper->margins(), (host::PMPaperMargins{12, 12, 12, 12}));

  // Turned to landscape, A3 is no PPD paper any more: the PPD default (A4) counts again.
  dialog->setLandscape();
  EXPECT_EQ(dialog->pageFormat().orientation(), host::kPMLandscape);
  EXPECT_TRUE(punch->itemAtIndex(2)->isEnabled());

  // A paper of its own is no PPD page size.
  dialog->setPaper("Postcard", 283, 420);
  EXPECT_FALSE(dialog->documentPageSize());
  EXPECT_EQ(dialog->pageFormat().paper()->name()->utf8(), "Postcard");

  // Scaled to fit onto A5 (named by its translation text): no stapling at all.
  EXPECT_TRUE(staple->isEnabled());
  dialog->fitToPaper("A5");
  EXPECT_FALSE(staple->isEnabled());
  const auto* mapping = cf::as<cf::Number>(dialog->settings().value(kPageToPaperMappingTypeKey));
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->int64Value(), 2);
  ASSERT_NE(dialog->settings().destinationPaper(), nullptr);
  EXPECT_EQ(dialog->settings().destinationPaper()->name()->utf8(), "A5");
  EXPECT_EQ(dialog->currentPanel(), 1U);  // paper changes leave the current panel
}

TEST(PrintStep, CopiesThePanelsValuesToTheSettingsWhenEveryPanelAgrees) {
  const PluginFolder folder{featureBundles()};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  ASSERT_EQ(dialog->selectChoice("Staple", "1PLU"), ActionStatus::kDone);
  EXPECT_EQ(dialog->settings().value("Staple"), nullptr);
  const PrintStepResult result = dialog->runPrintStep();
  EXPECT_TRUE(result.mayPrint);
  EXPECT_FALSE(result.refusedBy);
  const auto* staple = cf::as<cf::String>(dialog->settings().value("Staple"));
  ASSERT_NE(staple, nullptr);
  EXPECT_EQ(staple->utf8(), "1PLU");
  EXPECT_TRUE(dialog->alerts().empty());
}

TEST(PrintStep, StopsAtThePanelThatRefusesAndKeepsItsAlert) {
  const PluginFolder folder{{{"FinishingPanel.bundle", kFinishingBundle},
                             {"BoundaryPanelA.bundle", kBoundaryABundle},
                             {"SetupPanel.bundle", kSetupBundle}}};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  // The boundary panel refuses with an alert while its check box is off.
  const PrintStepResult result = dialog->runPrintStep();
  EXPECT_FALSE(result.mayPrint);
  EXPECT_EQ(result.refusedBy, "BoundaryPanelA");
  EXPECT_EQ(dialog->alerts(), std::vector<std::string>{"Check I agree first."});
  EXPECT_EQ(dialog.seen, dialog->alerts());
  // Finishing came first and agreed: it copied the model dictionary to the settings.
  EXPECT_NE(dialog->settings().value("Staple"), nullptr);
}

TEST(PrintStep, AnEarlierAlertStopsPrintingToo) {
  const PluginFolder folder{featureBundles()};
  const OpenDialog dialog{folder.path()};
  ASSERT_TRUE(dialog);
  toolkit::NSAlert::alertWithMessageText(cf::str("Out of paper"), nullptr, nullptr, nullptr,
                                         nullptr)
      ->runModal();
  const PrintStepResult result = dialog->runPrintStep();
  EXPECT_FALSE(result.mayPrint);
  EXPECT_FALSE(result.refusedBy);
  EXPECT_EQ(dialog->alerts(), std::vector<std::string>{"Out of paper"});
}

TEST(Locations, TheBuildTreeProgramFindsWhatTheBuildMade) {
  TemporaryFolder folder;
  const auto build = folder.path() / "build" / "dialog";
  std::filesystem::create_directories(build);
  std::filesystem::create_directory_symlink(build, folder.path() / "link");
  const BuildLayout layout{
      build.string(),
      {"/build/bundles", "/build/filter/OVVezel4Filter", "/build/locale"},
      {"/usr/lib/vezel4/panels", "/usr/lib/cups/filter/OVVezel4Filter", "/usr/share/locale"}};
  struct Case {
    std::string executable;
    std::string plugins;
  };
  for (const Case& c : std::vector<Case>{
           {(build / "vezel4-print").string(), "/build/bundles"},
           {(folder.path() / "link" / "vezel4-print").string(), "/build/bundles"},
           {(build / ".." / "dialog" / "vezel4-print").string(), "/build/bundles"},
           {"/usr/bin/vezel4-print", "/usr/lib/vezel4/panels"},
           {(folder.path() / "build" / "vezel4-print").string(), "/usr/lib/vezel4/panels"},
           {"", "/usr/lib/vezel4/panels"}}) {
    const Locations found = defaultLocations(c.executable, layout);
    EXPECT_EQ(found.plugins, c.plugins) << c.executable;
    EXPECT_EQ(found.filter, c.plugins == "/build/bundles" ? "/build/filter/OVVezel4Filter"
                                                          : "/usr/lib/cups/filter/OVVezel4Filter");
    EXPECT_EQ(found.catalogues,
              c.plugins == "/build/bundles" ? "/build/locale" : "/usr/share/locale");
  }
  // This build's own layout: its test programs do not lie where vezel4-print does.
  EXPECT_EQ(defaultLocations(runningExecutable(), configuredLayout()).plugins,
            configuredLayout().installed.plugins);
  EXPECT_EQ(configuredLayout().build.plugins, kBuildPluginFolder);
}

}  // namespace
}  // namespace vezel4::dialog::testing
