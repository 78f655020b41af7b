#pragma once
// Names for the cases of parameterised tests, so that the test list (and ctest, which takes
// GoogleTest's names as they are: vezel4_discover_tests) shows each case by what it is, never
// by its parameter's bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace vezel4::testing_support {

// `text` as a GoogleTest case name: its letters, digits and underscores, each letter after a
// run of anything else (but an apostrophe) in upper case ("weak key, parity bits clear" →
// "weakKeyParityBitsClear", "the terminator's id" → "theTerminatorsId", "\"secure-print\"" →
// "securePrint"). Two texts that differ only in what is left out give the same name, which
// GoogleTest refuses.
inline std::string caseName(std::string_view text) {
  std::string name;
  bool wordStart = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') continue;
    if (std::isalnum(byte) == 0 && c != '_') {
      wordStart = !name.empty();
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
    wordStart = false;
  }
  return name;
}

// Names each case after its `name` field.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return caseName(param.param.name);
  }
};

// Names each case after what GoogleTest prints for it: its PrintTo, or the value of a string or
// a number.
struct PrintedName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return caseName(::testing::PrintToString(param.param));
  }
};

}  // namespace vezel4::testing_support
