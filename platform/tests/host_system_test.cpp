// System services: the version query, the Preferences folder, the user's full name.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/system.h"

namespace vezel4::host {
namespace {

namespace fs = std::filesystem;

// Restores the settable values after each test.
class SystemServices : public testing::Test {
 protected:
  // The values live outside the fixture and would leak into the next test. An empty optional
  // returns each to its unset state, also after a failed assertion.
  void TearDown() override {
    setSystemVersion(std::nullopt);
    setPreferencesFolder(std::nullopt);
    setFullUserName(std::nullopt);
  }
};

TEST_F(SystemServices, GestaltIsUnavailableUntilTheHostSetsAVersion) {
  // A marker value: a failing call has to leave the caller's variable as it was.
  std::int32_t response = 7;
  EXPECT_EQ(Gestalt(gestaltSystemVersion, &response), gestaltUndefSelectorErr);
  EXPECT_EQ(response, 7);
  setSystemVersion(0x1040);
  EXPECT_EQ(Gestalt(fourCharCode("sysv"), &response), noErr);
  EXPECT_EQ(response, 0x1040);
  // A version is set by now, so this failure is due to the selector alone.
  EXPECT_EQ(Gestalt(fourCharCode("cpuf"), &response), gestaltUndefSelectorErr);
  EXPECT_EQ(Gestalt(gestaltSystemVersion, nullptr), paramErr);
  // The first character goes into the highest byte: s is 0x73, y 0x79, s 0x73 and v 0x76.
  EXPECT_EQ(fourCharCode("sysv"), 0x73797376U);
}

TEST_F(SystemServices, AScopedVersionPutsBackWhatWasSetBefore) {
  std::int32_t response = 0;
  {
    // The guard needs a name: an unnamed temporary would restore the old value at the end of its
    // own statement. The version goes from unset to 0x1049, to 0x1039, back to 0x1049 and to
    // unset.
    const ScopedSystemVersion host{kHostSystemVersion};
    ASSERT_EQ(Gestalt(gestaltSystemVersion, &response), noErr);
    EXPECT_EQ(response, 0x1049);
    {
      const ScopedSystemVersion older{0x1039};
      ASSERT_EQ(Gestalt(gestaltSystemVersion, &response), noErr);
      EXPECT_EQ(response, 0x1039);
    }
    ASSERT_EQ(Gestalt(gestaltSystemVersion, &response), noErr);
    EXPECT_EQ(response, 0x1049);
  }
  EXPECT_EQ(Gestalt(gestaltSystemVersion, &response), gestaltUndefSelectorErr);  // unset again
}

TEST_F(SystemServices, PreferencesFolderMustExistUnlessCreationIsAsked) {
  // A writable array, because mkdtemp replaces the six X characters in place.
  char pattern[] = "/tmp/vezel4-prefs-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  std::string path;
  setPreferencesFolder(root.string());
  ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &path), noErr);
  EXPECT_EQ(path, root.string());
  const fs::path missing = root / "Preferences";
  setPreferencesFolder(missing.string());
  // Emptied so that the check after the failing call shows that nothing was written.
  path.clear();
  EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &path), fnfErr);
  EXPECT_TRUE(path.empty());
  // The same folder that was just reported missing is now made on request.
  EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &path), noErr);
  EXPECT_TRUE(fs::is_directory(missing));
  // The folder exists at this point, so these errors come from the domain, the type and the null
  // result pointer, not from a missing folder.
  EXPECT_EQ(FSFindFolder(-32766, kPreferencesFolderType, kDontCreateFolder, &path), paramErr);
  EXPECT_EQ(FSFindFolder(kUserDomain, fourCharCode("desk"), kDontCreateFolder, &path), paramErr);
  EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, nullptr),
            paramErr);
  fs::remove_all(root);
}

TEST_F(SystemServices, PreferencesFolderDefaultsToTheUsersConfigurationFolder) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A relative value doesn't count. With XDG_CONFIG_HOME "conf" and HOME "/home/u" the result is
  // "/home/u/.config"; with neither usable it is empty.
  std::string expected = config != nullptr && config[0] == '/' ? config
                         : home != nullptr && home[0] == '/'   ? std::string{home} + "/.config"
                                                               : std::string{};
  std::string path;
  const OSErr status = FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &path);
  // Whether the folder exists depends on the machine, so both outcomes are covered. Without the
  // create flag a missing one gives fnfErr.
  if (!expected.empty() && fs::is_directory(expected)) {
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(path, expected);
  } else {
    EXPECT_EQ(status, fnfErr);
  }
}

TEST_F(SystemServices, FullUserNameComesFromThePasswordDatabaseUnlessSet) {
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  const std::string gecos = entry->pw_gecos != nullptr ? entry->pw_gecos : "";
  // The name is the part before the first comma: "Office User,Room 4" gives "Office User". Without
  // a comma, find returns npos and substr keeps the whole text.
  const std::string fullName = gecos.substr(0, gecos.find(','));
  // An empty name field falls back to the login name.
  EXPECT_EQ(NSFullUserName()->utf8(), fullName.empty() ? std::string{entry->pw_name} : fullName);
  setFullUserName("Erika Mustermann");
  EXPECT_EQ(NSFullUserName()->utf8(), "Erika Mustermann");
}

}  // namespace
}  // namespace vezel4::host
