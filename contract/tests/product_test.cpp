// The README states the version this build is.
#include "contract/product.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vezel4::contract {
namespace {

// Every "Vezel4 <version>" in the README is this build's version, and there is one.
TEST(Product, TheReadmeStatesThisVersion) {
  std::ifstream file{VEZEL4_README};
  ASSERT_TRUE(file) << "cannot read " << VEZEL4_README;
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  std::vector<std::string> versions;
  const std::regex mention{R"(Vezel4 (\d+(\.\d+)+))"};
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), mention);
       it != std::sregex_iterator(); ++it) {
    versions.push_back((*it)[1].str());
  }
  ASSERT_FALSE(versions.empty()) << VEZEL4_README << " names no version";
  for (const std::string& version : versions) EXPECT_EQ(version, kDriverVersion);
}

}  // namespace
}  // namespace vezel4::contract
