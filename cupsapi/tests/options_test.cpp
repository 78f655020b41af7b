// What the adapter over libcups's job options promises, on the real libcups: how a name is
// looked up, what a repeated name keeps, and the option string that cupsParseOptions reads back.
#include "cupsapi/options.h"
#include "test_support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vezel4::cupsapi {
namespace {

using testing_support::CaseName;
using OptionList = std::vector<std::pair<std::string, std::string>>;

// Every option as (name, value), in the order the adapter holds them.
OptionList entries(const JobOptions& options) {
  OptionList all;
  for (const cups_option_t& option : options.all()) all.emplace_back(option.name, option.value);
  return all;
}

OptionList sorted(OptionList options) {
  std::sort(options.begin(), options.end());
  return options;
}

// --- get: names match as libcups matches them, whatever their case

struct LookupCase {
  std::string name;
  const char* text;  // the option string parsed; null for none
  const char* key;
  std::optional<std::string> value;
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, FindsTheOptionAsTheSpoolerDoes) {
  const LookupCase& c = GetParam();
  const JobOptions options{c.text};
  const auto found = options.get(c.key);
  EXPECT_EQ(found ? std::optional<std::string>{*found} : std::nullopt, c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Names, Lookup,
    ::testing::Values(LookupCase{"ExactName", "WaitMode=secure", "WaitMode", "secure"},
                      LookupCase{"LowerCase", "WaitMode=secure", "waitmode", "secure"},
                      LookupCase{"UpperCase", "WaitMode=secure", "WAITMODE", "secure"},
                      LookupCase{"AnotherName", "WaitMode=secure", "WaitModes", std::nullopt},
                      LookupCase{"APrefixIsNoMatch", "local.orvane.printers.vezel4.secureName=31",
                                 "local.orvane.printers.vezel4.secure", std::nullopt},
                      LookupCase{"AnEmptyValueIsAValue", "boxFileName=''", "boxFileName", ""},
                      LookupCase{"NoText", nullptr, "WaitMode", std::nullopt},
                      LookupCase{"ARepeatedNameKeepsItsLastValue", "Staple=1PLU staple=2PL",
                                 "STAPLE", "2PL"}),
    CaseName{});

// --- add: a name already there, in any case, keeps its first spelling and takes the new value

struct AddCase {
  std::string name;
  OptionList added;
  OptionList held;  // in libcups's order: by name, ignoring case
};

class Adding : public ::testing::TestWithParam<AddCase> {};

TEST_P(Adding, KeepsOneOptionPerNameWithItsLastValue) {
  const AddCase& c = GetParam();
  JobOptions options;
  options.add(c.added);
  EXPECT_EQ(entries(options), c.held);
  EXPECT_EQ(options.count(), static_cast<int>(c.held.size()));

  // One by one, over parsed options, the same.
  JobOptions one{"Zed=first"};
  for (const auto& [key, value] : c.added) one.add(key.c_str(), value.c_str());
  OptionList withZed = c.held;
  withZed.emplace_back("Zed", "first");
  EXPECT_EQ(sorted(entries(one)), sorted(withZed));
}

INSTANTIATE_TEST_SUITE_P(
    Repeats, Adding,
    ::testing::Values(
        AddCase{"NewNames", {{"b", "2"}, {"a", "1"}}, {{"a", "1"}, {"b", "2"}}},
        AddCase{"SameNameTwice", {{"Staple", "1PLU"}, {"Staple", "2PL"}}, {{"Staple", "2PL"}}},
        AddCase{"SameNameInAnotherCase",
                {{"Staple", "1PLU"}, {"staple", "2PL"}, {"STAPLE", "None"}},
                {{"Staple", "None"}}},
        AddCase{"AnEmptyValueReplacesToo",
                {{"boxFileName", "Minutes"}, {"boxFileName", ""}},
                {{"boxFileName", ""}}}),
    CaseName{});

// --- optionString: read back by cupsParseOptions to the same names and values

TEST(OptionString, IsReadBackByCupsToTheSameNamesAndValues) {
  const OptionList options = {{"plain", "word"},
                              {"empty", ""},
                              {"blanks", "two  words\tand a tab"},
                              {"lineBreak", "first\nsecond"},
                              {"edges", " both ends "},
                              {"quotes", "it's \"quoted\""},
                              {"onlyQuote", "'"},
                              {"backslash", "C:\\path\\"},
                              {"escapes", "\\' \\\\ \\n"},
                              {"comma", "a,b"},
                              {"braces", "{x=1}"},
                              {"equals", "a=b c=d"},
                              {"utf8", "Ana P\u00e9rez \u4f1d\u7968"},
                              {"latin1Bytes", "caf\xe9"},
                              {"com.apple.print.JobInfo.PMJobName", "Q3 report"}};
  const std::string text = optionString(options);
  const JobOptions parsed{text.c_str()};
  EXPECT_EQ(parsed.count(), static_cast<int>(options.size())) << text;
  for (const auto& [key, value] : options) {
    EXPECT_EQ(parsed.get(key.c_str()), std::optional<std::string_view>{value})
        << key << " in " << text;
  }
  // libcups keeps its own order (by name), so only the pairs are the same.
  EXPECT_EQ(sorted(entries(parsed)), sorted(options));
}

TEST(OptionString, OfNoOptionsIsEmptyAndParsesToNone) {
  const std::string text = optionString({});
  EXPECT_EQ(text, "");
  EXPECT_EQ(JobOptions{text.c_str()}.count(), 0);
}

// --- ownership

TEST(JobOptions, AMoveHandsTheOptionsOverAndLeavesNone) {
  JobOptions first{"WaitMode=secure"};
  JobOptions second{std::move(first)};
  EXPECT_EQ(first.count(), 0);  // NOLINT(bugprone-use-after-move): the moved-from state is promised
  EXPECT_EQ(first.get("WaitMode"), std::nullopt);
  EXPECT_EQ(second.get("WaitMode"), "secure");

  JobOptions third{"Staple=2PL"};
  third = std::move(second);  // frees third's own options
  EXPECT_EQ(entries(third), (OptionList{{"WaitMode", "secure"}}));
  EXPECT_EQ(second.count(), 0);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace vezel4::cupsapi
