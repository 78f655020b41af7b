#pragma once
// What the Security panel's tests share: the setting keys of the eight text fields, written out
// here rather than taken from the code under test, the namer of parameterised cases, an
// environment variable set for a scope, and a preference file of the test's own.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "test_support/case_name.h"

namespace vezel4::security::testing {

inline constexpr const char* kSecureName = "local.orvane.printers.vezel4.secureName";
inline constexpr const char* kSecureKey = "local.orvane.printers.vezel4.secureKey";
inline constexpr const char* kBoxFileName = "local.orvane.printers.vezel4.boxFileName";
inline constexpr const char* kBoxNumber = "local.orvane.printers.vezel4.boxNumber";
inline constexpr const char* kUserName = "local.orvane.printers.vezel4.userName";
inline constexpr const char* kUserKey = "local.orvane.printers.vezel4.userKey";
inline constexpr const char* kSectionName = "local.orvane.printers.vezel4.sectionName";
inline constexpr const char* kSectionKey = "local.orvane.printers.vezel4.sectionKey";

using testing_support::CaseName;

// The environment variable `name` set to `value` (unset for nullopt) for the scope's duration.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* previous = ::getenv(name)) previous_ = previous;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// A file of the test's own in a new temporary folder: `contents` written to it (none at all for
// nullopt: the path names nothing). The folder goes with the scope.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& name, const std::optional<std::string>& contents)
      : folder_(makeFolder()), path_(folder_ + "/" + name) {
    if (contents) std::ofstream(path_, std::ios::binary) << *contents;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }

 private:
  static std::string makeFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "vezel4-security.XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string{};
  }
  std::string folder_;
  std::string path_;
};

// A preference file of the test's own (see TemporaryFile), named by VEZEL4_SECURITY_PREFERENCES
// for the scope's duration.
class ScopedPreferenceFile {
 public:
  explicit ScopedPreferenceFile(const std::optional<std::string>& contents)
      : file_("local.orvane.printers.vezel4.plist", contents),
        variable_("VEZEL4_SECURITY_PREFERENCES", file_.path()) {}
  [[nodiscard]] const std::string& path() const noexcept { return file_.path(); }

 private:
  TemporaryFile file_;
  ScopedEnvironment variable_;
};

// An XML property list whose root dictionary holds `entries` (already XML: "<key>…</key>…").
inline std::string preferencePlist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
         "</dict></plist>\n";
}

}  // namespace vezel4::security::testing
