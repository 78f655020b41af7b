#pragma once
// What the Security panel's tests share: the setting keys of the eight text fields, written out
// here rather than taken from the code under test, and the namer of parameterised cases.

#include <gtest/gtest.h>

#include <string>

namespace vezel4::security::testing {

inline constexpr const char* kSecureName = "local.orvane.printers.vezel4.secureName";
inline constexpr const char* kSecureKey = "local.orvane.printers.vezel4.secureKey";
inline constexpr const char* kBoxFileName = "local.orvane.printers.vezel4.boxFileName";
inline constexpr const char* kBoxNumber = "local.orvane.printers.vezel4.boxNumber";
inline constexpr const char* kUserName = "local.orvane.printers.vezel4.userName";
inline constexpr const char* kUserKey = "local.orvane.printers.vezel4.userKey";
inline constexpr const char* kSectionName = "local.orvane.printers.vezel4.sectionName";
inline constexpr const char* kSectionKey = "local.orvane.printers.vezel4.sectionKey";

// Names parameterised cases after their `name` field.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.name;
  }
};

}  // namespace vezel4::security::testing
