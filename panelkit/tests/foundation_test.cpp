// Foundation helpers: string tests, typed getters with every type code, property-list loading and
// the system version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cf/cf.h"
#include "host/system.h"
#include "panelkit/foundation.h"
#include "test_support/case_name.h"

namespace vezel4::panelkit {
namespace {

using testing_support::CaseName;
namespace fs = std::filesystem;
using cf::str;

// Checks the foundation helpers mostly through pointer identity: a getter must hand back the very
// object that was stored, or null. String equality runs from a table of cases, while the typed
// getters run once per type code, and each run goes through the whole list that everyType()
// builds. That list also supplies the test names, so values, codes and names stay in step. The
// property-list tests write real files into a folder made for each test. The version tests change
// a setting that outlives the test, so their fixture clears it afterwards.
struct EqualCase {
  const char* name;
  cf::StringRef a;
  cf::StringRef b;
  bool caseSensitive;
  bool equal;
};

class StringEquality : public testing::TestWithParam<EqualCase> {};

// Two absent strings count as unequal although both pointers are null, whereas two empty strings
// are equal. Absence is therefore not treated as an empty string here.
TEST_P(StringEquality, NeedsBothStrings) {
  const auto& c = GetParam();
  EXPECT_EQ(CFStringEqualTo(c.a.get(), c.b.get(), c.caseSensitive), c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    All, StringEquality,
    testing::Values(EqualCase{"caseDiffersSensitive", str("True"), str("true"), true, false},
                    EqualCase{"caseDiffersInsensitive", str("True"), str("true"), false, true},
                    EqualCase{"same", str("True"), str("True"), true, true},
                    EqualCase{"different", str("True"), str("False"), false, false},
                    EqualCase{"firstAbsent", nullptr, str("true"), false, false},
                    EqualCase{"secondAbsent", str("true"), nullptr, true, false},
                    EqualCase{"bothAbsent", nullptr, nullptr, true, false},
                    EqualCase{"bothEmpty", str(""), str(""), true, true}),
    CaseName{});

// Only the length counts: a single space is not empty.
TEST(StringTests, EmptyMeansAbsentOrLengthZero) {
  EXPECT_TRUE(CFStringIsEmpty(nullptr));
  EXPECT_TRUE(CFStringIsEmpty(str("").get()));
  EXPECT_FALSE(CFStringIsEmpty(str(" ").get()));
}

TEST(TypeTests, NeedAPresentObjectOfThatType) {
  EXPECT_TRUE(CFTypeIsValid(str("x").get(), cf::TypeID::kString));
  EXPECT_TRUE(CFTypeIsValid(cf::MutableDictionary::create().get(), cf::TypeID::kDictionary));
  EXPECT_FALSE(CFTypeIsValid(str("x").get(), cf::TypeID::kNumber));
  EXPECT_FALSE(CFTypeIsValid(nullptr, cf::TypeID::kString));
}

// One value of every type, with the type code it passes.
struct TypedValue {
  // Serves as failure text and, through codeName(), as a test name, so it must be unique and hold
  // only characters that gtest accepts in names.
  const char* name;
  cf::ObjectRef value;
  int code;
};

// Builds the list on each call. A test that compares pointers must take the expected value from
// the same list it stored from.
std::vector<TypedValue> everyType() {
  return {{"dictionary", cf::MutableDictionary::create(), kTypeCodeDictionary},
          {"array", cf::Array::create({}), kTypeCodeArray},
          {"string", str("s"), kTypeCodeString},
          {"url", cf::URL::createWithString(*str("file:///x")), kTypeCodeURL},
          {"number", cf::Number::create(3), kTypeCodeNumber},
          {"boolean", cf::Boolean::create(false), kTypeCodeBoolean}};
}

class TypedGetters : public testing::TestWithParam<int> {};

TEST_P(TypedGetters, PassOnlyValuesOfTheCodesType) {
  const int code = GetParam();
  for (const auto& [name, value, valueCode] : everyType()) {
    // The expected rule: the any code and codes from 7 up filter nothing, and the codes between
    // demand an exact match. Under kTypeCodeString only "s" passes; under 9 all six values do.
    const bool passes = code == kTypeCodeAny || code >= 7 || code == valueCode;
    auto dictionary = cf::MutableDictionary::create();
    dictionary->setValue("key", value);
    const auto array = cf::Array::create({value});
    const auto key = str("key");
    EXPECT_EQ(CFDictionaryGetValueWithType(dictionary.get(), key.get(), code),
              passes ? value.get() : nullptr)
        << name << " under code " << code;
    EXPECT_EQ(CFArrayGetValueAtIndexWithType(array.get(), 0, code), passes ? value.get() : nullptr)
        << name << " under code " << code;
    // Starts as a non-null pointer so that a getter which merely returns false without writing is
    // caught: on a type mismatch, out has to become null.
    cf::Object* out = str("sentinel").get();
    EXPECT_EQ(CFDictionaryGetValueIfPresentWithType(dictionary.get(), key.get(), &out, code),
              passes);
    EXPECT_EQ(out, passes ? value.get() : nullptr);  // nothing is stored too
  }
}

// A code by the type it stands for; a code past the types by its number.
std::string codeName(const testing::TestParamInfo<int>& param) {
  // The any code has no entry in everyType(), so without this line it would fall through to the
  // numbered form.
  if (param.param == kTypeCodeAny) return "any";
  for (const TypedValue& typed : everyType()) {
    if (typed.code == param.param) return typed.name;
  }
  return "code" + std::to_string(param.param);
}

// 7 is the first code past the types and 9 lies further on, so both the edge of the unfiltered
// range and a code inside it are covered.
INSTANTIATE_TEST_SUITE_P(Codes, TypedGetters, testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 9), codeName);

// The any code rules out the type filter as the cause of a null, leaving only the index or the
// container. With two elements, index 1 is the last valid one.
TEST(ArrayGetter, ReadsOnlyInsideTheArray) {
  const auto array = cf::Array::create({str("a"), cf::Number::create(1)});
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(array.get(), 2, kTypeCodeAny), nullptr);  // = count
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(array.get(), -1, kTypeCodeAny), nullptr);
  EXPECT_NE(CFArrayGetValueAtIndexWithType(array.get(), 1, kTypeCodeAny), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(nullptr, 0, kTypeCodeAny), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(str("not an array").get(), 0, kTypeCodeAny), nullptr);
}

TEST(DictionaryGetter, ReadsANumberUnderCodeNineButNotThree) {
  auto dictionary = cf::MutableDictionary::create();
  const auto number = cf::Number::create(2);
  dictionary->setValue("PageToPaperMappingType", number);
  const auto key = str("PageToPaperMappingType");
  // The key is present, so this null comes from the type filter alone.
  EXPECT_EQ(CFDictionaryGetValueWithType(dictionary.get(), key.get(), kTypeCodeString), nullptr);
  EXPECT_EQ(CFDictionaryGetValueWithType(dictionary.get(), key.get(), 9), number.get());
  EXPECT_EQ(CFDictionaryGetValueWithType(dictionary.get(), str("absent").get(), 9), nullptr);
  EXPECT_EQ(CFDictionaryGetValueWithType(dictionary.get(), nullptr, 9), nullptr);
  EXPECT_EQ(CFDictionaryGetValueWithType(nullptr, key.get(), 9), nullptr);
  EXPECT_EQ(CFDictionaryGetValueWithType(cf::Array::create({}).get(), key.get(), 9), nullptr);
  // Without a place to store the value the answer is false, even though the key is present and
  // code 9 would let the number through.
  EXPECT_FALSE(CFDictionaryGetValueIfPresentWithType(dictionary.get(), key.get(), nullptr, 9));
}

// A key that counts how often a dictionary looks at it.
class WatchedKey final : public cf::Object {
 public:
  // Claims to be a string, so a check of the key's type would not turn it away before the lookup.
  cf::TypeID typeID() const noexcept override { return cf::TypeID::kString; }
  bool isEqual(const cf::Object&) const override {
    ++looks;
    return false;
  }
  std::size_t hash() const override {
    ++looks;
    return 0;
  }
  std::string description() const override { return "watched"; }
  // Mutable because the const overrides of isEqual() and hash() increment it.
  mutable int looks = 0;
};

TEST(DictionaryGetter, AnEmptyDictionaryGivesNothingWithoutLookingAtTheKey) {
  const auto key = std::make_shared<WatchedKey>();
  const auto empty = cf::MutableDictionary::create();
  EXPECT_EQ(CFDictionaryGetValueWithType(empty.get(), key.get(), kTypeCodeAny), nullptr);
  EXPECT_EQ(key->looks, 0);
  // The control case: without it, a count of zero could also mean that lookups never reach the
  // counters.
  auto full = cf::MutableDictionary::create();
  full->setValue("k", str("v"));
  EXPECT_EQ(CFDictionaryGetValueWithType(full.get(), key.get(), kTypeCodeAny), nullptr);
  EXPECT_GT(key->looks, 0);  // a dictionary with entries does look
}

class PlistLoading : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vezel4-helpers-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  cf::StringRef write(const std::string& name, const std::string& contents) {
    const fs::path path = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to a loader.
    std::ofstream{path} << contents;
    return str(path.string());
  }
  fs::path dir_;
};

TEST_F(PlistLoading, GivesNewPropertyListsOfAnyRootType) {
  const auto dictionaryPath = write(
      "d.plist",
      "<plist "
      "version=\"1.0\"><dict><key>OVAdvancedSecurity</key><string>On</string></dict></plist>");
  const auto arrayPath =
      write("a.plist", "<plist version=\"1.0\"><array><string>x</string></array></plist>");
  const auto dictionary = MyPListCreateDictionaryFromPath(dictionaryPath.get());
  // Fatal on failure, because the next lines dereference the result.
  ASSERT_TRUE(CFTypeIsValid(dictionary.get(), cf::TypeID::kDictionary));
  EXPECT_FALSE(dictionary->isMutable());
  EXPECT_EQ(dictionary.use_count(), 1);  // the caller's alone
  const auto array = MyPListCreateDictionaryFromPath(arrayPath.get());
  EXPECT_TRUE(CFTypeIsValid(array.get(), cf::TypeID::kArray));  // the root type is not tested
  // The same file as above, so the difference in mutability comes from the argument and not from
  // the contents.
  const auto mutableCopy =
      MyPListCreateFromPathString(dictionaryPath.get(), cf::Mutability::kMutableContainers);
  ASSERT_NE(mutableCopy, nullptr);
  EXPECT_TRUE(mutableCopy->isMutable());
}

TEST_F(PlistLoading, GivesNothingForAbsentUnreadableOrBrokenFiles) {
  EXPECT_EQ(MyPListCreateDictionaryFromPath(nullptr), nullptr);
  EXPECT_EQ(MyPListCreateDictionaryFromPath(str("").get()), nullptr);  // no file URL
  EXPECT_EQ(MyPListCreateDictionaryFromPath(str((dir_ / "missing.plist").string()).get()), nullptr);
  EXPECT_EQ(MyPListCreateDictionaryFromPath(str(dir_.string()).get()), nullptr);     // a folder
  // On Linux this file opens, but reading at offset 0 fails because nothing is mapped there, so
  // the failure comes after a successful open.
  EXPECT_EQ(MyPListCreateDictionaryFromPath(str("/proc/self/mem").get()), nullptr);  // read error
  EXPECT_EQ(MyPListCreateDictionaryFromPath(write("x.plist", "name = value").get()), nullptr);
}

class SystemVersion : public testing::Test {
 protected:
  // Removes the set version; IsZeroWhereTheQueryIsUnavailable relies on none being set when it
  // starts.
  void TearDown() override { host::setSystemVersion(std::nullopt); }
};

TEST_F(SystemVersion, IsZeroWhereTheQueryIsUnavailable) {
  EXPECT_EQ(GetSystemVersion(), 0U);
  host::setSystemVersion(0x1040);
  EXPECT_EQ(GetSystemVersion(), 0x1040U);
  // The top bit is set, so as a signed 32-bit value this is -2147479552; widening it with its sign
  // would give 0xFFFFFFFF80001000 instead.
  host::setSystemVersion(0x80001000U);  // zero-extended, never negative
  EXPECT_EQ(GetSystemVersion(), 0x80001000U);
}

}  // namespace
}  // namespace vezel4::panelkit
