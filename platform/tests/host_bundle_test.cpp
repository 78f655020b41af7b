// Bundles (folders, descriptions, lookup by path and identifier, localised strings, nibs) and the
// strings-table format. Loading a bundle's code is proven by the test bundle (tests/bundles).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "host/host.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace vezel4::host {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using cf::str;

// Exercises the strings-table parser on text in memory, then bundles built as real folders on
// disk. The fixture writes an `Info.plist` and resources into a temporary folder, opens the result
// with `NSBundle::bundleWithPath` and asks it for strings, nibs or code. Resource files are
// written before the lookups that need them. Bundles are found by identifier only while someone
// holds them, and the list of preferred languages belongs to the whole process, so a test that
// sets it does so through a scope object. Where a refusal should be logged, a log capture is
// opened first and its lines are counted.
struct TableCase {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> entries;
};

class StringsTableFormat : public testing::TestWithParam<TableCase> {};

TEST_P(StringsTableFormat, ReadsEveryEntry) {
  const auto table = StringsTable::parse(GetParam().text);
  ASSERT_TRUE(table.has_value()) << table.error();
  // The loop below looks only for expected keys; comparing the count is what catches surplus
  // entries, such as a repeated key stored twice.
  EXPECT_EQ(table->count(), static_cast<long>(GetParam().entries.size()));
  for (const auto& [key, value] : GetParam().entries) {
    const cf::String* found = table->lookup(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(found->utf8(), value) << key;
  }
}

// In "escapes", \101 is octal for 65, the letter A; the expected text is split before that A
// because it would otherwise be read as another hex digit of \x82. The pair D840 DC0B joins to
// 0x10000 + 0x40 * 0x400 + 0x0B = U+2000B, which is F0 A0 80 8B in UTF-8. The UTF-16 texts need
// the `s` suffix, since a plain literal would end at its first zero byte.
INSTANTIATE_TEST_SUITE_P(
    All, StringsTableFormat,
    testing::Values(
        TableCase{"plain",
                  "\"PDETitle\" = \"Security\";\n\"SecureID\"=\"ID\";",
                  {{"PDETitle", "Security"}, {"SecureID", "ID"}}},
        TableCase{
            "comments",
            "/* Security panel\n   labels */\n// the title\n\"PDETitle\" = /* x */ \"S\"; // end",
            {{"PDETitle", "S"}}},
        TableCase{"escapes",
                  R"("k" = "a\"b\\c\nd\te\U00E9\u3042\101\'";)",
                  {{"k",
                    "a\"b\\c\nd\te\xC3\xA9\xE3\x81\x82"
                    "A'"}}},
        TableCase{"surrogatePairEscape", R"("k" = "\UD840\UDC0B";)", {{"k", "\xF0\xA0\x80\x8B"}}},
        TableCase{"unquotedWords", "Key_1 = value.2;", {{"Key_1", "value.2"}}},
        TableCase{"keyAlone", "\"OnlyKey\";", {{"OnlyKey", "OnlyKey"}}},
        TableCase{"lastValueWins", "\"k\" = \"1\";\n\"k\" = \"2\";", {{"k", "2"}}},
        TableCase{"empty", "", {}},
        TableCase{"utf8Bom", "\xEF\xBB\xBF\"k\" = \"v\";", {{"k", "v"}}},
        TableCase{"utf16le", "\xFF\xFE\"\0k\0\"\0=\0\"\0\x42\x30\"\0;\0"s, {{"k", "\xE3\x81\x82"}}},
        TableCase{"utf16be", "\xFE\xFF\0\"\0k\0\"\0=\0\"\x30\x42\0\"\0;"s, {{"k", "\xE3\x81\x82"}}},
        TableCase{"formatKeys",
                  "\"EmptyStringAlert\" = \"%1$@: enter %2$@.\";",
                  {{"EmptyStringAlert", "%1$@: enter %2$@."}}}),
    testing_support::CaseName{});

// The whole message is compared, so the wording and the line number are both part of what the
// parser promises.
struct BadTableCase {
  const char* name;
  std::string text;
  const char* error;
};

class StringsTableErrors : public testing::TestWithParam<BadTableCase> {};

TEST_P(StringsTableErrors, GiveNothingAndTellWhere) {
  const auto table = StringsTable::parse(GetParam().text);
  ASSERT_FALSE(table.has_value());
  EXPECT_EQ(table.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    All, StringsTableErrors,
    testing::Values(BadTableCase{"noSemicolon", "\"a\" = \"b\"\n\"c\" = \"d\";",
                                 "line 2: expected ';'"},
                    BadTableCase{"noValue", "\"a\" = ;", "line 1: expected a string"},
                    BadTableCase{"unterminated", "\"a\" = \"b;\n", "line 2: unterminated string"},
                    BadTableCase{"openComment", "/* a\n\n", "line 1: unterminated comment"},
                    BadTableCase{"badEscape", "\"a\" = \"\\U12\";",
                                 "line 1: \\U needs four hexadecimal digits"},
                    BadTableCase{"notUtf8", "\"a\" = \"\xE9\";", "not UTF-8 or UTF-16 text"}),
    testing_support::CaseName{});

// A bundle folder in a temporary folder.
class BundleFolder : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so nothing is written relative to an
  // empty path.
  void SetUp() override { ASSERT_FALSE(root_.empty()); }

  // Writes the least a bundle needs and returns its path. The name also forms the principal class,
  // so "Security" gives "SecurityPlugIn". An empty identifier is written as an empty element,
  // while an empty library leaves its key out altogether. The values go into the XML unescaped, so
  // they must not contain markup characters.
  std::string makeBundle(const std::string& name, const std::string& identifier,
                         const std::string& library = "") {
    const fs::path dir = root_ / (name + ".bundle");
    fs::create_directories(dir / "Resources");
    std::ofstream{dir / "Info.plist"}
        << "<plist version=\"1.0\"><dict><key>Identifier</key><string>" << identifier
        << "</string><key>PrincipalClass</key><string>" << name << "PlugIn</string>"
        << (library.empty() ? "" : "<key>Library</key><string>" + library + "</string>")
        << "</dict></plist>";
    return dir.string();
  }
  // Binary mode keeps the bytes as given. The folder has to exist already, as opening a stream
  // creates only the file.
  static void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream{path, std::ios::binary} << contents;
  }

  // Must stay declared before `root_`, which refers to the path inside it; members are initialised
  // in the order of their declaration.
  const testing_support::TemporaryFolder folder_;
  const fs::path& root_ = folder_.path();
};

TEST_F(BundleFolder, IsFoundByPathAndIdentifierWhileItLives) {
  const std::string path = makeBundle("Security", "local.test.Security");
  auto bundle = NSBundle::bundleWithPath(path);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->bundleIdentifier()->utf8(), "local.test.Security");
  EXPECT_EQ(bundle->principalClassName(), "SecurityPlugIn");
  EXPECT_EQ(bundle->bundlePath(), path);
  // A closing slash makes no second bundle: the path leads to the object that is already open.
  EXPECT_EQ(NSBundle::bundleWithPath(path + "/"), bundle);
  EXPECT_EQ(NSBundle::bundleWithIdentifier("local.test.Security"), bundle);
  EXPECT_EQ(NSBundle::bundleWithIdentifier("local.test.Absent"), nullptr);
  // This drops the last reference. The lookup by identifier must then find nothing, which shows
  // that it does not keep bundles alive.
  bundle.reset();
  EXPECT_EQ(NSBundle::bundleWithIdentifier("local.test.Security"), nullptr);
}

TEST_F(BundleFolder, TheFirstLiveBundleKeepsItsIdentifier) {
  auto first = NSBundle::bundleWithPath(makeBundle("A", "local.test.Same"));
  auto second = NSBundle::bundleWithPath(makeBundle("B", "local.test.Same"));
  // Both have to be open at once for the identifiers to compete. The second one still opens; it
  // just does not take over the lookup.
  ASSERT_TRUE(first != nullptr && second != nullptr);
  EXPECT_EQ(NSBundle::bundleWithIdentifier("local.test.Same"), first);
}

TEST_F(BundleFolder, WithoutADescriptionIsNoBundle) {
  const toolkit::ScopedLogCapture log;
  fs::create_directories(root_ / "Empty.bundle");
  EXPECT_EQ(NSBundle::bundleWithPath((root_ / "Empty.bundle").string()), nullptr);
  // A description that is present but has an empty identifier is refused just like a missing one.
  const std::string noIdentifier = makeBundle("NoId", "");
  EXPECT_EQ(NSBundle::bundleWithPath(noIdentifier), nullptr);
  // One line for each of the two refusals.
  EXPECT_EQ(log.lines().size(), 2U);
}

TEST_F(BundleFolder, LocalizedStringsComeFromTheDefaultTableOrAreTheKey) {
  const std::string path = makeBundle("Strings", "local.test.Strings");
  writeFile(path + "/Resources/Localizable.strings",
            "\"PDETitle\" = \"Security\";\n\"UserTypePublic\" = \"Public user\";");
  writeFile(path + "/Resources/Alerts.strings", "\"BoxNumber\" = \"Box number\";");
  auto bundle = NSBundle::bundleWithPath(path);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->localizedStringForKey("PDETitle")->utf8(), "Security");
  // The arguments are the key, the fallback and the table name; an empty table name means
  // `Localizable`.
  EXPECT_EQ(bundle->localizedStringForKey(str("UserTypePublic").get(), nullptr, {})->utf8(),
            "Public user");
  // A missing key gives the fallback if there is one, otherwise the key itself. An empty fallback
  // counts as none, and a null key gives an empty string, so each of these calls returns a string
  // that can be dereferenced.
  EXPECT_EQ(bundle->localizedStringForKey("Missing")->utf8(), "Missing");
  EXPECT_EQ(bundle->localizedStringForKey(str("Missing").get(), str("Fallback").get())->utf8(),
            "Fallback");
  EXPECT_EQ(bundle->localizedStringForKey(str("Missing").get(), str("").get())->utf8(), "Missing");
  EXPECT_EQ(bundle->localizedStringForKey(nullptr, nullptr)->utf8(), "");
  EXPECT_EQ(bundle->localizedStringForKey(str("BoxNumber").get(), nullptr, "Alerts")->utf8(),
            "Box number");
  // "BoxNumber" exists only in the `Alerts` table. Without a table name the other tables are not
  // searched, so the key comes back.
  EXPECT_EQ(bundle->localizedStringForKey("BoxNumber")->utf8(), "BoxNumber");
  // The found string is the table's object, handed out again on every lookup.
  EXPECT_EQ(bundle->localizedStringForKey("PDETitle"), bundle->localizedStringForKey("PDETitle"));
}

// The user's languages for the scope's duration, as a process sets them.
class ScopedLanguages {
 public:
  explicit ScopedLanguages(std::vector<std::string> languages) {
    setPreferredLanguages(std::move(languages));
  }
  // A copy would clear the list when destroyed, while the original scope was still running.
  ScopedLanguages(const ScopedLanguages&) = delete;
  ScopedLanguages& operator=(const ScopedLanguages&) = delete;
  // Clears the list instead of restoring an earlier one, so these scopes must not be nested: the
  // end of the inner one would also end the outer one.
  ~ScopedLanguages() { setPreferredLanguages(std::nullopt); }
};

TEST_F(BundleFolder, LocalizedStringsFollowTheUserLanguageThenEnglishThenTheKey) {
  const std::string path = makeBundle("Languages", "local.test.Languages");
  writeFile(path + "/Resources/Localizable.strings",
            "\"PDETitle\" = \"Security\";\n\"SecureID\" = \"Secure print ID\";");
  fs::create_directories(path + "/Resources/fr.lproj");
  fs::create_directories(path + "/Resources/zh-Hans.lproj");
  fs::create_directories(path + "/Resources/ja.lproj");  // a folder without the table
  writeFile(path + "/Resources/fr.lproj/Localizable.strings", "\"PDETitle\" = \"Sécurité\";");
  writeFile(path + "/Resources/zh-Hans.lproj/Localizable.strings",
            "\"PDETitle\" = \"安全\";\n\"SecureID\" = \"保密打印 ID\";");
  // The name ends like a language folder, but this is a plain file, so the list of localizations
  // below must leave it out.
  writeFile(path + "/Resources/Readme.lproj", "not a folder");
  auto bundle = NSBundle::bundleWithPath(path);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->localizations(), (std::vector<std::string>{"fr", "ja", "zh-Hans"}));
  struct Case {
    std::vector<std::string> languages;
    const char* title;
    const char* secureID;
  };
  // The fallback works per key and not per table: under fr_CA the title comes from `fr.lproj`, but
  // "SecureID" is absent there and comes from the default table. English ends the search, so
  // {"en_US", "fr"} never reaches French.
  for (const Case& c : {
           Case{{"fr_CA.UTF-8"}, "Sécurité", "Secure print ID"},  // the region's language; a
                                                                  // missing key is English
           Case{{"zh_CN.UTF-8"}, "安全", "保密打印 ID"},
           Case{{"zh_SG"}, "安全", "保密打印 ID"},
           Case{{"zh_TW"}, "Security", "Secure print ID"},        // no Traditional Chinese
           Case{{"pt_BR", "fr"}, "Sécurité", "Secure print ID"},  // the next language offered
           Case{{"ja_JP"}, "Security", "Secure print ID"},        // an empty folder: English
           Case{{"en_US", "fr"}, "Security", "Secure print ID"},
           Case{{"C"}, "Security", "Secure print ID"},
       }) {
    // Set anew in each round while the bundle stays the same, so the bundle has to follow the list
    // now in force and not a choice remembered from its first lookup.
    const ScopedLanguages languages{c.languages};
    EXPECT_EQ(bundle->localizedStringForKey("PDETitle")->utf8(), c.title) << c.languages[0];
    EXPECT_EQ(bundle->localizedStringForKey("SecureID")->utf8(), c.secureID) << c.languages[0];
    EXPECT_EQ(bundle->localizedStringForKey("Missing")->utf8(), "Missing") << c.languages[0];
  }
}

TEST_F(BundleFolder, WithoutTranslationsTheDefaultTableIsAllThereIs) {
  const std::string path = makeBundle("English", "local.test.English");
  writeFile(path + "/Resources/Localizable.strings", "\"PDETitle\" = \"Security\";");
  auto bundle = NSBundle::bundleWithPath(path);
  ASSERT_NE(bundle, nullptr);
  const ScopedLanguages french{{"fr_FR.UTF-8"}};
  EXPECT_TRUE(bundle->localizations().empty());
  // No value here means that no language folder applies and the table directly in `Resources` is
  // used.
  EXPECT_EQ(bundle->preferredLocalization(), std::nullopt);
  EXPECT_EQ(bundle->localizedStringForKey("PDETitle")->utf8(), "Security");
  EXPECT_EQ(bundle->localizedStringForKey("Missing")->utf8(), "Missing");
}

TEST_F(BundleFolder, ABrokenTableCountsAsEmptyAndIsLoggedOnce) {
  const std::string path = makeBundle("Broken", "local.test.Broken");
  // The closing semicolon is left out on purpose, which makes the whole table invalid.
  writeFile(path + "/Resources/Localizable.strings", "\"PDETitle\" = \"Security\"");
  auto bundle = NSBundle::bundleWithPath(path);
  ASSERT_NE(bundle, nullptr);
  // Opened after the bundle, so that only lines from the lookups are counted.
  const toolkit::ScopedLogCapture log;
  EXPECT_EQ(bundle->localizedStringForKey("PDETitle")->utf8(), "PDETitle");
  // The second lookup gives the same answer without another log line, so the failed table must be
  // remembered and not parsed again.
  EXPECT_EQ(bundle->localizedStringForKey("PDETitle")->utf8(), "PDETitle");
  ASSERT_EQ(log.lines().size(), 1U);
  EXPECT_NE(log.lines()[0].find("line 1: expected ';'"), std::string::npos);
}

// Receives the objects a nib marks with @: the loader passes each name to `setOutlet`, which
// matches it against the listed fields.
class NibOwner final : public toolkit::NSObject {
 public:
  bool setOutlet(std::string_view name, const toolkit::NSObjectRef& object) override {
    return toolkit::connectOutlet(name, object, toolkit::outlet("pdeView", pdeView),
                                  toolkit::outlet("checkBox", checkBox));
  }
  std::shared_ptr<toolkit::NSView> pdeView;
  // A plain pointer that does not keep the button alive. In the nib the button sits inside the
  // view, and the owner holds that view through `pdeView`.
  toolkit::NSButton* checkBox = nullptr;
};

TEST_F(BundleFolder, LoadsItsNibsByName) {
  const std::string path = makeBundle("Nib", "local.test.Nib");
  writeFile(path + "/Resources/NibPanel.nib",
            "nib 1; NSView @pdeView { NSButton @checkBox { title = \"Collate\"; } }");
  auto bundle = NSBundle::bundleWithPath(path);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->pathForResource("NibPanel", "nib"), path + "/Resources/NibPanel.nib");
  EXPECT_EQ(bundle->pathForResource("Absent", "nib"), std::nullopt);
  // `Info.plist` does exist one level above `Resources`, so the empty result shows that a name
  // cannot climb out of that folder.
  EXPECT_EQ(bundle->pathForResource("../Info", "plist"), std::nullopt);
  auto owner = std::make_shared<NibOwner>();
  ASSERT_TRUE(bundle->loadNibNamed("NibPanel", *owner));
  ASSERT_NE(owner->checkBox, nullptr);
  EXPECT_EQ(owner->checkBox->title()->utf8(), "Collate");
  // Starts after the successful load, so the single line belongs to the absent nib.
  const toolkit::ScopedLogCapture log;
  EXPECT_FALSE(bundle->loadNibNamed("Absent", *owner));
  EXPECT_EQ(log.lines().size(), 1U);
}

TEST_F(BundleFolder, WithoutLoadableCodeMakesNoObjects) {
  auto noCode = NSBundle::bundleWithPath(makeBundle("NoCode", "local.test.NoCode"));
  const std::string brokenPath = makeBundle("BrokenCode", "local.test.BrokenCode", "BrokenCode.so");
  // The description names this library and the file exists, but its content is text, so loading
  // fails at the library itself and not for want of a name.
  writeFile(brokenPath + "/BrokenCode.so", "not a shared library");
  auto broken = NSBundle::bundleWithPath(brokenPath);
  // Both bundles open: code is needed only once `load` or `createPrincipalObject` is called.
  ASSERT_TRUE(noCode != nullptr && broken != nullptr);
  const toolkit::ScopedLogCapture log;
  EXPECT_FALSE(noCode->load());
  EXPECT_EQ(noCode->createPrincipalObject(), nullptr);
  EXPECT_FALSE(broken->load());
  EXPECT_FALSE(broken->isLoaded());
  EXPECT_EQ(log.lines().size(), 3U);
}

}  // namespace
}  // namespace vezel4::host
