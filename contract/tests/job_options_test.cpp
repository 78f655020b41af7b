// The job-option keys: each constant is what travels on the wire, letter for letter (the golden
// jobs, the end-to-end tests and the PPD spell the same keys on their own), and the password keys
// are exactly the three passwords of the Security page.
#include "contract/job_options.h"
#include "test_support/case_name.h"

#include "contract/security_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace vezel4::contract {
namespace {

using testing_support::CaseName;

struct KeyCase {
  std::string name;
  const char* key;
  std::string_view spelling;
  bool password;
};

class JobOptionKey : public testing::TestWithParam<KeyCase> {};

TEST_P(JobOptionKey, IsSpeltAsOnTheWire) {
  EXPECT_EQ(std::string_view{GetParam().key}, GetParam().spelling);
  EXPECT_EQ(isPasswordKey(GetParam().key), GetParam().password);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, JobOptionKey,
    testing::Values(
        KeyCase{"loginName", kLoginName, "local.orvane.printers.vezel4.loginName", false},
        KeyCase{"userType", kUserType, "local.orvane.printers.vezel4.userType", false},
        KeyCase{"secureName", kSecureName, "local.orvane.printers.vezel4.secureName", false},
        KeyCase{"secureKey", kSecureKey, "local.orvane.printers.vezel4.secureKey", true},
        KeyCase{"boxNumber", kBoxNumber, "local.orvane.printers.vezel4.boxNumber", false},
        KeyCase{"boxFileName", kBoxFileName, "local.orvane.printers.vezel4.boxFileName", false},
        KeyCase{"userName", kUserName, "local.orvane.printers.vezel4.userName", false},
        KeyCase{"userKey", kUserKey, "local.orvane.printers.vezel4.userKey", true},
        KeyCase{"sectionName", kSectionName, "local.orvane.printers.vezel4.sectionName", false},
        KeyCase{"sectionKey", kSectionKey, "local.orvane.printers.vezel4.sectionKey", true},
        KeyCase{"waitMode", kWaitMode, "WaitMode", false},
        KeyCase{"authentication", kAuthentication, "OVAuthentication", false},
        KeyCase{"sectionManagement", kSectionManagement, "OVSectionManagement", false},
        KeyCase{"advancedSecurity", kAdvancedSecurity, "OVAdvancedSecurity", false},
        KeyCase{"jobName", kJobName, "com.apple.print.JobInfo.PMJobName", false},
        KeyCase{"border", kBorder, "com.apple.print.PrintSettings.PMBorder..b.", false},
        KeyCase{"productDictionary", kProductDictionaryKey, "vezel4", false}),
    CaseName{});

TEST(PasswordKeys, AreThePanelsPasswordsAndTheTypedOnes) {
  for (const std::string_view key : {"OVSecurePassword", "OVUserPassword", "OVSectionPassword"}) {
    EXPECT_TRUE(isPasswordKey(key)) << key;
  }
  for (const std::string_view key : {"OVSecureID", "OVUserName", "ovsecurepassword"}) {
    EXPECT_FALSE(isPasswordKey(key)) << key;
  }
}

TEST(PasswordKeys, AreMatchedExactly) {
  for (const std::string_view near :
       {"local.orvane.printers.vezel4.SecureKey", "local.orvane.printers.vezel4.secureKey ",
        "local.orvane.printers.vezel4.secure", "secureKey", ""}) {
    EXPECT_FALSE(isPasswordKey(near)) << near;
  }
}

TEST(TypedFieldOptions, EachGivesAFieldAndIsAPasswordExactlyWhenItsFieldIs) {
  std::set<std::string_view> fields;
  for (const TypedFieldOption& typed : kTypedFieldOptions) {
    const SecurityField* field = findSecurityField(typed.fieldKey);
    ASSERT_NE(field, nullptr) << typed.option;
    EXPECT_EQ(isPasswordKey(typed.option), field->password) << typed.option;
    EXPECT_EQ(findTypedFieldOption(typed.option), &typed);
    fields.insert(typed.fieldKey);
  }
  EXPECT_EQ(fields.size(), kSecurityFields.size()) << "a field without a typed option";
  EXPECT_EQ(findTypedFieldOption("ovsecureid"), nullptr);
  EXPECT_EQ(findTypedFieldOption(kSecureName), nullptr);
}

}  // namespace
}  // namespace vezel4::contract
