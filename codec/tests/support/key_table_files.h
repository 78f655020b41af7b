#pragma once
// A test fixture for provisioning files: a private folder to write them in, and the environment
// variable VEZEL4_KEY_TABLE unset for the test and restored after it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace vezel4::codec::testing_support {

class KeyTableFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vezel4-key-table-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    if (const char* value = std::getenv("VEZEL4_KEY_TABLE")) saved_ = value;
    unsetenv("VEZEL4_KEY_TABLE");
  }

  void TearDown() override {
    if (saved_) {
      setenv("VEZEL4_KEY_TABLE", saved_->c_str(), 1);
    } else {
      unsetenv("VEZEL4_KEY_TABLE");
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Writes `text` to a file called `name` in the folder and returns its path.
  [[nodiscard]] std::string write(const std::string& name, std::string_view text) const {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  [[nodiscard]] const std::filesystem::path& dir() const noexcept { return dir_; }

 private:
  std::filesystem::path dir_;
  std::optional<std::string> saved_;
};

}  // namespace vezel4::codec::testing_support
