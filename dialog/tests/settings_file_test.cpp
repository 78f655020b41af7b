// The settings file: what it keeps, that no password ever reaches it, its mode, and a dialog that
// starts from it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dialog/settings_file.h"
#include "dialog_support.h"

namespace vezel4::dialog::testing {
namespace {

// Saves print settings to a property list, loads them back and checks what survives the trip. The
// sample settings hold passwords at several depths, so the removal has to go through dictionaries
// and arrays alike. Loading tells a missing file, which counts as success with nothing set, from
// one that cannot be used, which fails with a message naming the path. The last test passes the
// loaded settings to a second dialog, which must show the choice made in the first.
std::string contents(const std::filesystem::path& path) {
  std::ifstream in{path};
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Settings with a password under each key at every level: the top, a model dictionary, a
// dictionary inside an array.
std::shared_ptr<host::PMPrintSettings> settingsWithPasswords() {
  auto settings = std::make_shared<host::PMPrintSettings>();
  auto model = cf::MutableDictionary::create();
  model->setValue("Staple", cf::str("1PLU"));
  // An identifier, not a password, so it has to survive the save.
  model->setValue("local.orvane.printers.vezel4.secureName", cf::str("31323334"));
  auto nested = cf::MutableDictionary::create();
  nested->setValue("local.orvane.printers.vezel4.sectionKey", cf::str("section-secret"));
  nested->setValue("kept", cf::str("yes"));
  // The array mixes a dictionary with a plain string, so the removal must enter the one and keep
  // the other.
  model->setValue("history", cf::Array::create({nested, cf::str("plain")}));
  model->setValue("local.orvane.printers.vezel4.userKey", cf::str("user-secret"));
  auto product = cf::MutableDictionary::create();
  product->setValue("Queue1", model);
  settings->setValue("vezel4", product, false);
  settings->setValue("local.orvane.printers.vezel4.secureKey", cf::str("secure-secret"), false);
  settings->setValue("WaitMode", cf::str("secure"), false);
  settings->setValue(kPageToPaperMappingTypeKey, cf::Number::create(2), false);
  return settings;
}

TEST(SettingsFile, KeepsEverySettingButThePasswordsAndIsForTheOwnerOnly) {
  TemporaryFolder folder;
  const auto path = folder.path() / "settings.plist";
  const auto settings = settingsWithPasswords();
  std::string error;
  ASSERT_TRUE(saveSettingsFile(path.string(), *settings, &error)) << error;

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask leaves out the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777U, 0600U);
  const std::string text = contents(path);
  // Both the values and the key names are searched for, so an entry kept with an emptied value
  // would fail too.
  for (const char* secret : {"secure-secret", "user-secret", "section-secret", "secureKey",
                             "userKey", "sectionKey"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }

  host::PMPrintSettings back;
  ASSERT_TRUE(loadSettingsFile(path.string(), back, &error)) << error;
  // The expected value comes from the same library's copyWithoutPasswords, so this comparison
  // shows only that the file and that function agree. The checks on single keys below do not
  // depend on it.
  const auto expected = cf::as<cf::Dictionary>(copyWithoutPasswords(cf::share(settings->value("vezel4"))));
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(back.value("vezel4"), nullptr);
  EXPECT_TRUE(back.value("vezel4")->isEqual(*expected));
  EXPECT_EQ(back.value("local.orvane.printers.vezel4.secureKey"), nullptr);
  EXPECT_TRUE(cf::equal(back.value("WaitMode"), cf::str("secure").get()));
  EXPECT_TRUE(cf::equal(back.value(kPageToPaperMappingTypeKey), cf::Number::create(2).get()));
  // What a panel edits in place comes back mutable.
  const auto* product = cf::as<cf::MutableDictionary>(back.value("vezel4"));
  // The cast gives null for a dictionary that is not mutable, so the type itself is under test,
  // here and for the model below.
  ASSERT_NE(product, nullptr);
  const auto* model = cf::as<cf::MutableDictionary>(product->getValue("Queue1"));
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(cf::equal(model->getValue("Staple"), cf::str("1PLU").get()));
  EXPECT_EQ(model->getValue("local.orvane.printers.vezel4.userKey"), nullptr);
  const auto* history = cf::as<cf::Array>(model->getValue("history"));
  ASSERT_NE(history, nullptr);
  const auto* nested = cf::as<cf::Dictionary>(history->valueAtIndex(0));
  ASSERT_NE(nested, nullptr);
  // The nested dictionary went in with two entries; sectionKey is gone and "kept" is left.
  EXPECT_EQ(nested->count(), 1);
  EXPECT_TRUE(cf::equal(nested->getValue("kept"), cf::str("yes").get()));

  // Saving again replaces the file and keeps its mode.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(saveSettingsFile(path.string(), back, &error)) << error;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777U, 0600U);
}

TEST(SettingsFile, AMissingFileIsNoSettingsYetAndABadOneIsRefused) {
  TemporaryFolder folder;
  host::PMPrintSettings settings;
  std::string error;
  // A first run has no file yet, so this must succeed and leave the settings empty.
  EXPECT_TRUE(loadSettingsFile((folder.path() / "absent.plist").string(), settings, &error));
  EXPECT_TRUE(settings.entries().empty());

  const auto garbage = folder.path() / "garbage.plist";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is loaded.
  std::ofstream{garbage} << "no property list\n";
  const auto array = folder.path() / "array.plist";
  // A well-formed property list whose root is an array, where settings need a dictionary.
  std::ofstream{array} << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><array><string>x</string></array></plist>\n";
  // The third path is the folder itself, which exists but cannot be read as a file.
  for (const auto& bad : {garbage, array, folder.path()}) {
    // Cleared each time so that a message from the previous path cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(loadSettingsFile(bad.string(), settings, &error)) << bad;
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
  }
  // The parent folders do not exist, and saving must report that rather than create them.
  EXPECT_FALSE(saveSettingsFile((folder.path() / "no" / "such" / "folder").string(), settings,
                                &error));
}

TEST(SettingsFile, ADialogStartsFromWhatTheLastOneSaved) {
  TemporaryFolder folder;
  const PluginFolder plugins{featureBundles()};
  const auto path = (folder.path() / "settings.plist").string();
  std::string error;
  {
    // The inner block ends the first dialog before the second opens, so the choice can pass
    // between them only through the file.
    const OpenDialog first{plugins.path()};
    ASSERT_TRUE(first);
    ASSERT_EQ(first->selectChoice("Staple", "2PL"), ActionStatus::kDone);
    // No print step has run, so a choice must be in the settings as soon as it is made.
    ASSERT_TRUE(saveSettingsFile(path, first->settings(), &error)) << error;
  }
  auto settings = std::make_shared<host::PMPrintSettings>();
  ASSERT_TRUE(loadSettingsFile(path, *settings, &error)) << error;
  const OpenDialog second{plugins.path(), productPpd(), settings};
  ASSERT_TRUE(second);
  const auto* staple = second.control<toolkit::NSPopUpButton>("FinishingPanel", "staplePopUp");
  ASSERT_NE(staple, nullptr);
  // Nothing is chosen in the second dialog; the menu has to find its item from the loaded "2PL"
  // alone.
  EXPECT_EQ(staple->indexOfSelectedItem(), 3);  // 2 Staples (Left)
  EXPECT_EQ(second.stored("Staple"), "2PL");
}

}  // namespace
}  // namespace vezel4::dialog::testing
