// The settings file: what it keeps, that no password ever reaches it, its mode, the files it
// refuses, and a dialog that starts from it through the panels' own rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "codec/encoding.h"
#include "contract/job_options.h"
#include "dialog/settings_file.h"
#include "dialog/stored_values.h"
#include "dialog_support.h"

namespace vezel4::dialog::testing {
namespace {

// An unreadable file gives an empty string, not a failure. A search for a secret would then find
// nothing and pass, so callers first assert that the save succeeded and the file exists.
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
  model->setValue("local.orvane.printers.vezel4.secureName", cf::str("31323334"));
  auto nested = cf::MutableDictionary::create();
  // This password sits two steps below the model dictionary, inside an array element, so removing
  // it takes a walk through arrays as well as dictionaries. The plain string added next to it in
  // the array shows that the walk also copes with elements that are no dictionary.
  nested->setValue("local.orvane.printers.vezel4.sectionKey", cf::str("section-secret"));
  nested->setValue("kept", cf::str("yes"));
  model->setValue("history", cf::Array::create({nested, cf::str("plain")}));
  model->setValue("local.orvane.printers.vezel4.userKey", cf::str("user-secret"));
  auto product = cf::MutableDictionary::create();
  product->setValue("Queue1", model);
  settings->setValue("vezel4", product, false);
  settings->setValue("local.orvane.printers.vezel4.secureKey", cf::str("secure-secret"), false);
  // The string and the number that follows are both top-level entries without a password. Loading
  // tells them apart by type: the string is dropped and the number comes back.
  settings->setValue("WaitMode", cf::str("secure"), false);
  settings->setValue(kPageToPaperMappingTypeKey, cf::Number::create(2), false);
  return settings;
}

TEST(SettingsFile, KeepsEverySettingButThePasswordsAndIsForTheOwnerOnly) {
  TemporaryFolder folder;
  const auto path = folder.path() / "settings.plist";
  const auto settings = settingsWithPasswords();
  {
    const Expected<void, std::string> done = saveSettingsFile(path.string(), *settings);
    ASSERT_TRUE(done) << done.error();
  }

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries, leaving the permissions: read and
  // write for the owner, nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777U, 0600U);
  const std::string text = contents(path);
  // The raw bytes are searched, not the parsed settings, so a password counts as leaked wherever
  // it ends up. Key names are given without their prefix and match as substrings; "secureKey" does
  // not match the identifier's key, "secureName", which is allowed to stay.
  for (const char* secret :
       {"secure-secret", "user-secret", "section-secret", "secureKey", "userKey", "sectionKey"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }

  host::PMPrintSettings back;
  {
    const Expected<void, std::string> done = loadSettingsFile(path.string(), back);
    ASSERT_TRUE(done) << done.error();
  }
  // The expected dictionary comes from copyWithoutPasswords itself, so the comparison proves the
  // round trip through the file but not the removal. The removal is proved by the text search
  // above and by the userKey and count checks below.
  const auto expected =
      cf::as<cf::Dictionary>(copyWithoutPasswords(cf::share(settings->value("vezel4"))));
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(back.value("vezel4"), nullptr);
  EXPECT_TRUE(back.value("vezel4")->isEqual(*expected));
  EXPECT_EQ(back.value("local.orvane.printers.vezel4.secureKey"), nullptr);
  // A top-level string is a job option the print step made: it is made again, not read back.
  EXPECT_EQ(back.value("WaitMode"), nullptr);
  EXPECT_TRUE(cf::equal(back.value(kPageToPaperMappingTypeKey), cf::Number::create(2).get()));
  // What a panel edits in place comes back mutable.
  const auto* product = cf::as<cf::MutableDictionary>(back.value("vezel4"));
  // The cast asks for the mutable type, so a loader that returned the right contents in immutable
  // dictionaries would fail here. The model dictionary inside is checked the same way, since
  // mutability of the outer one says nothing about it.
  ASSERT_NE(product, nullptr);
  const auto* model = cf::as<cf::MutableDictionary>(product->getValue("Queue1"));
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(cf::equal(model->getValue("Staple"), cf::str("1PLU").get()));
  EXPECT_EQ(model->getValue("local.orvane.printers.vezel4.userKey"), nullptr);
  const auto* history = cf::as<cf::Array>(model->getValue("history"));
  ASSERT_NE(history, nullptr);
  const auto* nested = cf::as<cf::Dictionary>(history->valueAtIndex(0));
  ASSERT_NE(nested, nullptr);
  // Two keys went in, sectionKey and "kept". A count of one together with the value of "kept"
  // shows that the password's key is gone too, not just its value blanked.
  EXPECT_EQ(nested->count(), 1);
  EXPECT_TRUE(cf::equal(nested->getValue("kept"), cf::str("yes").get()));

  // Saving again replaces the file and keeps its mode.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  {
    // The mode was just widened to 0644. A save that only rewrote the contents of the existing
    // file would leave it so; finding 0600 afterwards shows that each save sets the mode itself.
    const Expected<void, std::string> done = saveSettingsFile(path.string(), back);
    ASSERT_TRUE(done) << done.error();
  }
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777U, 0600U);
}

TEST(SettingsFile, AMissingFileIsNoSettingsYetAndABadOneIsRefused) {
  TemporaryFolder folder;
  host::PMPrintSettings settings;
  // A missing file counts as success and adds no entries, so a first start needs no special case
  // in the caller.
  EXPECT_TRUE(loadSettingsFile((folder.path() / "absent.plist").string(), settings));
  EXPECT_TRUE(settings.entries().empty());

  const auto garbage = folder.path() / "garbage.plist";
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // load reads the file.
  std::ofstream{garbage} << "no property list\n";
  const auto array = folder.path() / "array.plist";
  // This one parses as a property list, but its root is an array where settings need a dictionary.
  // It is refused for its type, while the garbage file is refused for its syntax.
  std::ofstream{array} << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><array><string>x</string></array></plist>\n";
  // The third path is the temporary folder itself: it exists and can be opened, yet holds no file
  // contents to read.
  for (const auto& bad : {garbage, array, folder.path()}) {
    const Expected<void, std::string> loaded = loadSettingsFile(bad.string(), settings);
    ASSERT_FALSE(loaded) << bad;
    EXPECT_NE(loaded.error().find(bad.string()), std::string::npos) << loaded.error();
  }
  // The parent folders do not exist, and saving is expected to report that instead of creating
  // them.
  EXPECT_FALSE(saveSettingsFile((folder.path() / "no" / "such" / "folder").string(), settings));
}

// A dialog of `plugins` for the printer "Queue1" that starts from the settings file at `path` as
// vezel4-print starts: the file read, the printer's stored values taken out of the settings and
// applied to the panels. `error` says why it could not (the stored value's key and the reason).
struct StartedDialog {
  // There are three outcomes to tell apart: a refused file leaves `dialog` null with `error` set;
  // a refused stored value leaves both set; a dialog that did not open leaves `error` empty. A
  // test that expects success therefore checks the pointer, the dialog and the error.
  StartedDialog(const std::string& path, const PluginFolder& plugins) {
    auto settings = std::make_shared<host::PMPrintSettings>();
    if (const Expected<void, std::string> loaded = loadSettingsFile(path, *settings); !loaded) {
      error = loaded.error();
      return;
    }
    // The stored values leave the settings before the dialog receives them, so they reach it only
    // through applyStoredValues, where each can be refused with a reason.
    const cf::DictionaryRef stored = takeStoredValues(*settings, "Queue1");
    dialog = std::make_unique<OpenDialog>(plugins.path(), productPpd(), settings);
    // A null `stored` means that the file holds nothing for this printer. That is no error: the
    // dialog keeps its own starting values.
    if (!*dialog || stored == nullptr) return;
    if (const auto refused = applyStoredValues(**dialog, *stored)) {
      error = refused->key + ": " + refused->reason;
    }
  }
  std::unique_ptr<OpenDialog> dialog;
  std::string error;
};

std::string field(const OpenDialog& dialog, std::string_view outlet) {
  const auto* text = dialog.control<toolkit::NSTextField>("SecurityPanel", outlet);
  // The marker keeps a missing outlet distinct from an empty field, so a failed comparison shows
  // which of the two happened.
  return text != nullptr ? text->stringValue()->utf8() : "(none)";
}

TEST(SettingsFile, ADialogStartsFromWhatTheLastOneSaved) {
  TemporaryFolder folder;
  const PluginFolder plugins{productBundles()};
  const auto path = (folder.path() / "settings.plist").string();
  {
    // The first dialog lives only in this block and is gone before the second is built, so the
    // file is the only way for its values to reach the second.
    const OpenDialog first{plugins.path()};
    ASSERT_TRUE(first);
    // A private user's name and a secure-print identifier, each kept in a field that the modes
    // chosen last disable; a box job; two staples.
    ASSERT_EQ(first->setCheckBox("OVAuthentication", true), ActionStatus::kDone);
    // The order matters: the authentication check box goes on first to enable the user controls,
    // row 1 then picks the private user, and only then is the name typed. Switching the box off
    // again leaves name and row in place but disabled.
    ASSERT_EQ(first->selectRadioRow(contract::kUserType, 1), ActionStatus::kDone);
    ASSERT_EQ(first->typeText(contract::kUserName, *cf::str("jdoe")).status, ActionStatus::kDone);
    ASSERT_EQ(first->setCheckBox("OVAuthentication", false), ActionStatus::kDone);
    ASSERT_EQ(first->selectChoice("WaitMode", "secure"), ActionStatus::kDone);
    ASSERT_EQ(first->typeText(contract::kSecureName, *cf::str("77")).status, ActionStatus::kDone);
    // Moving from "secure" to "store" disables the identifier field, but its "77" must survive in
    // the saved settings.
    ASSERT_EQ(first->selectChoice("WaitMode", "store"), ActionStatus::kDone);
    ASSERT_EQ(first->typeText(contract::kBoxNumber, *cf::str("0042")).status, ActionStatus::kDone);
    ASSERT_EQ(first->selectChoice("Staple", "2PL"), ActionStatus::kDone);
    ASSERT_TRUE(first->alerts().empty());
    {
      // No print step has run yet, so what is saved here is what the panels stored while they were
      // being operated.
      const Expected<void, std::string> done = saveSettingsFile(path, first->settings());
      ASSERT_TRUE(done) << done.error();
    }
  }
  const StartedDialog second{path, plugins};
  ASSERT_TRUE(second.dialog && *second.dialog);
  ASSERT_EQ(second.error, "");
  const OpenDialog& dialog = *second.dialog;
  const auto* staple = dialog.control<toolkit::NSPopUpButton>("FinishingPanel", "staplePopUp");
  ASSERT_NE(staple, nullptr);
  EXPECT_EQ(staple->indexOfSelectedItem(), 3);  // 2 Staples (Left)
  EXPECT_EQ(dialog.stored("WaitMode"), "store");
  // The field shows the text as typed, leading zeros included, although the job option below
  // carries the number without them.
  EXPECT_EQ(field(dialog, "boxNumberEditText"), "0042");
  EXPECT_EQ(field(dialog, "secureIDEditText"), "77");
  EXPECT_EQ(field(dialog, "userNameEditText"), "jdoe");
  const auto* user = dialog.control<toolkit::NSMatrix>("SecurityPanel", "userRadioButton");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->selectedRow(), 1);
  // The row is still the private user's while the matrix is disabled, since authentication was off
  // when the settings were saved. Applying stored values must therefore restore disabled controls
  // without enabling them for good.
  EXPECT_FALSE(user->isEnabled());
  EXPECT_TRUE(dialog->alerts().empty());
  // The print step runs first because it makes the job options that are read next.
  ASSERT_TRUE(dialog->runPrintStep().mayPrint);
  const OptionList options = dialog->jobOptions(std::nullopt);
  // Box number and identifier are sent as the hex codes of their characters: "0042" loses its
  // leading zeros, and '4' (0x34) and '2' (0x32) give "3432"; "77" gives "3737". The identifier is
  // expected even though the mode is now "store".
  for (const auto& option : OptionList{{"WaitMode", "store"},
                                       {"Staple", "2PL"},
                                       {contract::kBoxNumber, "3432"},
                                       {contract::kSecureName, "3737"}}) {
    EXPECT_NE(std::find(options.begin(), options.end(), option), options.end()) << option.first;
  }
}

// A settings file the dialog does not start from, and why: a value no choice or typing could give
// (too wide, a pair the PPD's constraints rule out, a choice the PPD lacks, a value of no control),
// a file or folder that others could have written, a file too large to be one of ours.
struct RefusedFileCase {
  std::string name;
  // Values are written exactly as given, so a case must supply them in their stored form, encoded
  // where the key calls for it.
  std::vector<std::pair<std::string, std::string>> stored;  // the model dictionary of "Queue1"
  // Changes the written file or its folder (or writes another file).
  std::function<void(const std::filesystem::path& file)> prepare;
  std::string error;    // a part of the message; "{folder}" stands for the file's folder
  bool asRoot = false;  // the case gives a file to another user: only root can
};

// Two expected messages spell this uid out as 65534, so they must change along with it.
constexpr uid_t kNobody = 65534;

void chownOrFail(const std::filesystem::path& path, uid_t owner) {
  // A group of -1 leaves the group unchanged. ASSERT_EQ returns only from this helper; the calling
  // test runs on, already marked as failed.
  ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
}

// XML with `keys` keys under the model dictionary, or `padding` blank bytes after the root.
std::string settingsXml(std::size_t keys, std::size_t padding) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>vezel4</key>"
      "<dict><key>Queue1</key><dict>";
  // With `keys` at the limit of 10000, k0 to k9999 fill it exactly, and the outer "vezel4" and
  // "Queue1" bring the total to 10002. The refusal thus depends on keys being counted at every
  // level.
  for (std::size_t i = 0; i < keys; ++i) xml += "<key>k" + std::to_string(i) + "</key><true/>";
  xml += "</dict></dict></dict></plist>\n";
  // Blanks after the root element keep the XML well formed, so size is the only ground for
  // refusal.
  xml.append(padding, ' ');
  return xml;
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  // Truncating an existing file keeps its mode, so the replacement stays at 0600 and the
  // permission check does not refuse it before its size or key count is judged.
  std::ofstream{file, std::ios::trunc} << text;
}

class RefusedFile : public ::testing::TestWithParam<RefusedFileCase> {};

TEST_P(RefusedFile, SaysWhyAndStartsFromNothing) {
  const RefusedFileCase& c = GetParam();
  // Only root can give a file to another user, so without root the case is skipped, not failed.
  if (c.asRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a file away takes root";
  TemporaryFolder scratch;
  // The settings get a folder of their own, so a case can change its mode or owner without
  // touching the temporary folder around it. The explicit 0700 removes any dependence on the
  // umask.
  const auto folder = scratch.path() / "settings";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  const auto file = folder / "vezel4.plist";
  auto model = cf::MutableDictionary::create();
  for (const auto& [key, value] : c.stored) model->setValue(key, cf::str(value));
  auto product = cf::MutableDictionary::create();
  product->setValue("Queue1", model);
  auto root = cf::MutableDictionary::create();
  root->setValue(contract::kProductDictionaryKey, product);
  // The file is written directly and not with saveSettingsFile, which would leave out the password
  // that one of the cases needs in it. It starts as an acceptable file; `prepare` then spoils one
  // thing.
  ASSERT_TRUE(cf::writePropertyListFile(file.string(), *root, 0600));
  if (c.prepare) c.prepare(file);

  const PluginFolder plugins{productBundles()};
  const StartedDialog started{file.string(), plugins};
  std::string expected = c.error;
  if (const auto at = expected.find("{folder}"); at != std::string::npos) {
    // The 8 is the length of "{folder}". Only the first occurrence is replaced, so an expected
    // message may hold the placeholder once.
    expected.replace(at, 8, folder.string());
  }
  EXPECT_NE(started.error.find(expected), std::string::npos) << started.error;
  // A null dialog means that the file itself was refused, and the message must then name it. A
  // refused stored value is reported by its key, without the path.
  if (started.dialog == nullptr) {
    EXPECT_NE(started.error.find(file.string()), std::string::npos) << started.error;
  }
}

// Encoding lets a case get past the decoding to the rule it is about: the 5000-character name
// fails on width and the quoted name on a character. "xyz" is stored unencoded to fail the
// decoding itself.
std::string nibbleOf(std::string_view text) { return codec::nibbleEncode(text); }

INSTANTIATE_TEST_SUITE_P(
    All, RefusedFile,
    ::testing::Values(
        RefusedFileCase{"AnAccountNameTooWide",
                        {{"OVSectionManagement", "True"},
                         {contract::kSectionName, nibbleOf(std::string(5000, 'A'))}},
                        nullptr,
                        "local.orvane.printers.vezel4.sectionName: its text is 5000 wide, and the "
                        "field takes 8"},
        RefusedFileCase{"ACharacterNoFieldTakes",
                        {{contract::kUserName, nibbleOf("j\"doe")}},
                        nullptr,
                        "local.orvane.printers.vezel4.userName: its text holds a character the "
                        "field does not take"},
        RefusedFileCase{"NoNibbleText",
                        {{contract::kSecureName, "xyz"}},
                        nullptr,
                        "local.orvane.printers.vezel4.secureName: it is no nibble text"},
        RefusedFileCase{"APairTheConstraintsRuleOut",
                        {{"MediaType", "Transparency"}, {"Staple", "1PLU"}},
                        nullptr,
                        "Staple and MediaType: the PPD's constraints rule out their stored choices "
                        "together"},
        RefusedFileCase{"AChoiceAConstraintDisables",
                        {{"Staple", "Center"}},  // no saddle stitch on A4
                        nullptr,
                        "Staple: its choice Center is disabled"},
        RefusedFileCase{"AChoiceThePPDLacks",
                        {{"Fold", "NoSuchChoice"}},
                        nullptr,
                        "Fold: the PPD has no choice NoSuchChoice for it"},
        RefusedFileCase{"AnOutputModeThePPDLacks",
                        {{"WaitMode", "bogus"}},
                        nullptr,
                        "WaitMode: the PPD has no choice bogus for it"},
        RefusedFileCase{"ACheckBoxValue",
                        {{"OVDuplex", "yes"}},
                        nullptr,
                        "OVDuplex: it is neither True nor False"},
        RefusedFileCase{"AUserValue",
                        {{contract::kUserType, "admin"}},
                        nullptr,
                        "local.orvane.printers.vezel4.userType: it is neither public nor private"},
        RefusedFileCase{"AKeyOfNoControl",
                        {{"OVAdvancedSecurity", "true"}},
                        nullptr,
                        "OVAdvancedSecurity: no panel has a control for it"},
        RefusedFileCase{
            "APassword",
            {{contract::kSecureKey, "3132"}},
            nullptr,
            "local.orvane.printers.vezel4.secureKey: a settings file holds no password"},
        RefusedFileCase{"AnotherUsersFile",
                        {},
                        [](const auto& file) { chownOrFail(file, kNobody); },
                        "is refused: it belongs to another user (uid 65534)",
                        true},
        RefusedFileCase{"AFileTheGroupMayWrite",
                        {},
                        [](const auto& file) { ::chmod(file.c_str(), 0620); },
                        "is refused: it may be written by group or others (mode 0620)"},
        RefusedFileCase{"AFileAllMayWrite",
                        {},
                        [](const auto& file) { ::chmod(file.c_str(), 0602); },
                        "is refused: it may be written by group or others (mode 0602)"},
        RefusedFileCase{"AFolderAllMayWrite",
                        {},
                        [](const auto& file) { ::chmod(file.parent_path().c_str(), 0777); },
                        "is refused: its folder {folder} may be written by group or others "
                        "(mode 0777)"},
        RefusedFileCase{"AFolderOfAnotherUser",
                        {},
                        [](const auto& file) { chownOrFail(file.parent_path(), kNobody); },
                        "is refused: its folder {folder} belongs to another user (uid 65534)",
                        true},
        RefusedFileCase{
            "TooLarge",
            {},
            [](const auto& file) { writeText(file, settingsXml(1, kMaxSettingsFileBytes)); },
            "is refused: it is larger than 1048576 bytes"},
        RefusedFileCase{
            "TooManyKeys",
            {},
            [](const auto& file) { writeText(file, settingsXml(kMaxSettingsFileKeys, 0)); },
            "is refused: it has more than 10000 keys"},
        RefusedFileCase{"AFifo",
                        {},
                        [](const auto& file) {
                          // mkfifo fails on a path that already exists, so the regular file has to
                          // go first.
                          std::filesystem::remove(file);
                          // Mode and owner are acceptable here, so only the file type is left to
                          // refuse. Opening a FIFO for reading normally blocks until a writer
                          // appears; a loader that did so would hang this test.
                          ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                        },
                        "cannot read the settings file {folder}/vezel4.plist: not a regular file"}),
    CaseName{});

TEST(SettingsFile, AStickyFolderAllMayWriteIsTrustedAndTopLevelStringsAreNotReadBack) {
  TemporaryFolder scratch;
  const auto folder = scratch.path() / "shared";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // The only difference from the refused 0777 folder is the sticky bit, which stops users from
  // removing or renaming files that belong to others.
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  const auto file = (folder / "vezel4.plist").string();
  // Job options as a print step leaves them, one of them no choice of the PPD, one no panel's.
  auto root = cf::MutableDictionary::create();
  // Under the model dictionary this same choice is refused with an error. At the top level it is a
  // string, dropped on loading before any panel could judge it.
  root->setValue("Fold", cf::str("NoSuchChoice"));
  root->setValue("OVAdvancedSecurity", cf::str("true"));
  root->setValue(kPageToPaperMappingTypeKey, cf::Number::create(2));
  ASSERT_TRUE(cf::writePropertyListFile(file, *root, 0600));
  const PluginFolder plugins{featureBundles()};
  const StartedDialog started{file, plugins};
  ASSERT_TRUE(started.dialog && *started.dialog);
  EXPECT_EQ(started.error, "");
  const PrintDialog& dialog = **started.dialog;
  EXPECT_EQ(dialog.settings().value("Fold"), nullptr);
  // The number next to the two strings survives, so the loader drops top-level entries by type and
  // does not discard the whole level.
  EXPECT_NE(dialog.settings().value(kPageToPaperMappingTypeKey), nullptr);
  ASSERT_TRUE((*started.dialog)->runPrintStep().mayPrint);
  const OptionList options = dialog.jobOptions(std::nullopt);
  // The print step made this option afresh from the panel's own state: "None" stands where the
  // file had "NoSuchChoice".
  EXPECT_NE(std::find(options.begin(), options.end(),
                      std::pair{std::string{"Fold"}, std::string{"None"}}),
            options.end());
  for (const auto& [key, value] : options) EXPECT_NE(key, "OVAdvancedSecurity");
}

}  // namespace
}  // namespace vezel4::dialog::testing
