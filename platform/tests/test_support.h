#pragma once
// Small helpers shared by the platform's tests.

#include <gtest/gtest.h>

#include <string>

namespace vezel4::testing_support {

// Names parameterised cases after their `name` field.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.name;
  }
};

}  // namespace vezel4::testing_support
