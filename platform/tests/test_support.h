#pragma once
// Small helpers shared by the platform's tests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "test_support/case_name.h"

namespace vezel4::testing_support {


// A new empty folder under /tmp (path() is empty when none could be made), removed with
// everything in it when the object goes away.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/vezel4-test-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vezel4::testing_support
