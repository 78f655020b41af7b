// XML property lists: reading with each mutability option, writing, files and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cf/cf.h"
#include "test_support.h"

namespace vezel4::cf {
namespace {

namespace fs = std::filesystem;

// Holds one value of each type the reading test checks, with a dictionary nested in an array. The
// base64 text AAEC is the three bytes 00 01 02, and the last string needs both a numeric character
// reference and a named entity decoded.
constexpr const char* kPrefs = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>OVAdvancedSecurity</key><string>On</string>
  <key>Count</key><integer>-3</integer>
  <key>Scale</key><real>0.5</real>
  <key>Enabled</key><true/>
  <key>Blob</key><data>AAEC</data>
  <key>When</key><date>2001-01-02T00:00:00Z</date>
  <key>Papers</key><array><dict><key>name</key><string>caf&#233; &amp; co</string></dict></array>
</dict>
</plist>
)";

// GoogleTest builds a new fixture object for each test, so tests do not see each other's files.
class TempDir : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  std::string write(const std::string& name, const std::string& contents) {
    const std::string path = dir_ / name;
    // The stream is a temporary that closes at the end of the statement, so the contents are
    // written out before the path is handed on.
    std::ofstream{path, std::ios::binary} << contents;
    return path;
  }
  const testing_support::TemporaryFolder folder_;
  // Refers into folder_, so folder_ has to be declared first.
  const fs::path& dir_ = folder_.path();
};

TEST(PlistReading, GivesEveryValueTypeOfTheFile) {
  const auto root = as<Dictionary>(createPropertyListFromXMLData(kPrefs, Mutability::kImmutable));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(cf::equal(root->getValue("OVAdvancedSecurity"), str("On").get()));
  // These are plain pointers into the tree, which root keeps alive for the rest of the test.
  const auto* count = as<Number>(root->getValue("Count"));
  const auto* scale = as<Number>(root->getValue("Scale"));
  const auto* blob = as<Data>(root->getValue("Blob"));
  const auto* when = as<Date>(root->getValue("When"));
  ASSERT_TRUE(count != nullptr && scale != nullptr && blob != nullptr && when != nullptr);
  EXPECT_EQ(count->int64Value(), -3);
  EXPECT_DOUBLE_EQ(scale->doubleValue(), 0.5);
  // Compares addresses, not values: the parsed true must be the very object that Boolean::create
  // gives.
  EXPECT_EQ(root->getValue("Enabled"), Boolean::create(true).get());
  EXPECT_EQ(blob->length(), 3);
  // Times count seconds from 1 January 2001 UTC, so the start of the next day is 24 * 3600 =
  // 86400.
  EXPECT_DOUBLE_EQ(when->absoluteTime(), 86400.0);
  const auto* papers = as<Array>(root->getValue("Papers"));
  ASSERT_NE(papers, nullptr);
  const auto* paper = as<Dictionary>(papers->valueAtIndex(0));
  ASSERT_NE(paper, nullptr);
  const auto* name = as<String>(paper->getValue("name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->utf8(), "caf\xC3\xA9 & co");
}

struct MutabilityCase {
  const char* name;
  Mutability option;
  bool mutableContainers;
};

class PlistMutability : public testing::TestWithParam<MutabilityCase> {};

// Checks three depths, the root dictionary, the array in it and the dictionary in that array, so
// an option applied only to the root would fail.
TEST_P(PlistMutability, MakesContainersMutableAsAsked) {
  const auto root = createPropertyListFromXMLData(kPrefs, GetParam().option);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->isMutable(), GetParam().mutableContainers);
  const auto* dictionary = as<Dictionary>(root.get());
  ASSERT_NE(dictionary, nullptr);
  const auto* papers = as<Array>(dictionary->getValue("Papers"));
  ASSERT_NE(papers, nullptr);
  EXPECT_EQ(papers->isMutable(), GetParam().mutableContainers);
  EXPECT_EQ(papers->valueAtIndex(0)->isMutable(), GetParam().mutableContainers);
}

INSTANTIATE_TEST_SUITE_P(
    All, PlistMutability,
    testing::Values(MutabilityCase{"immutable", Mutability::kImmutable, false},
                    MutabilityCase{"mutableContainers", Mutability::kMutableContainers, true},
                    MutabilityCase{"mutableContainersAndLeaves",
                                   Mutability::kMutableContainersAndLeaves, true}),
    testing_support::CaseName{});

// The XML is a std::string, not a pointer, so that a case can contain NUL bytes.
struct BadXmlCase {
  const char* name;
  std::string xml;
};

class PlistRejects : public testing::TestWithParam<BadXmlCase> {};

TEST_P(PlistRejects, WhatIsNotAnXmlPropertyList) {
  EXPECT_EQ(createPropertyListFromXMLData(GetParam().xml, Mutability::kImmutable), nullptr);
}

// The binary case gives its length, 8 + 3 = 11, because a plain literal would end at the first NUL
// after 9 bytes. In notUtf8, E9 opens a three-byte sequence but is followed by an ordinary
// character.
INSTANTIATE_TEST_SUITE_P(
    All, PlistRejects,
    testing::Values(BadXmlCase{"empty", ""}, BadXmlCase{"text", "not a property list"},
                    BadXmlCase{"unclosed", "<plist><array><string>x</array></plist>"},
                    BadXmlCase{"binary", std::string{"bplist00\x08\x00\x00", 11}},
                    BadXmlCase{"notUtf8", "<plist><string>caf\xE9</string></plist>"}),
    testing_support::CaseName{});

// Compares the two trees rather than the text, so layout differences between kPrefs and the
// writer's output do not matter.
TEST(PlistWriting, RoundTripsEveryPropertyListType) {
  const auto original = createPropertyListFromXMLData(kPrefs, Mutability::kImmutable);
  const auto xml = createXMLDataFromPropertyList(*original);
  ASSERT_NE(xml, nullptr);
  const auto again = createPropertyListFromXMLData(*xml, Mutability::kImmutable);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(original->isEqual(*again));
}

TEST(PlistWriting, SortsKeysSoTheTextIsStable) {
  auto d = MutableDictionary::create();
  // Inserted in reverse, so output in insertion order would fail the test.
  d->setValue("b", str("2"));
  d->setValue("a", str("1"));
  const auto xml = createXMLDataFromPropertyList(*d);
  ASSERT_NE(xml, nullptr);
  const std::string text{reinterpret_cast<const char*>(xml->bytes().data()),
                         static_cast<std::size_t>(xml->length())};
  EXPECT_LT(text.find("<key>a</key>"), text.find("<key>b</key>"));
}

// Three separate reasons for refusal: a key that is not a string, a URL, which is no property list
// type, and a NUL character, which XML cannot express even as a reference.
TEST(PlistWriting, RefusesWhatNoPropertyListCanHold) {
  auto nonStringKey = MutableDictionary::create();
  nonStringKey->setValue(Number::create(1), str("x"));
  EXPECT_EQ(createXMLDataFromPropertyList(*nonStringKey), nullptr);
  const auto url = URL::createWithString(*str("http://x/"));
  EXPECT_EQ(createXMLDataFromPropertyList(*Array::create({url})), nullptr);
  // The explicit length 3 keeps the NUL and the b; without it the view would end after the a.
  EXPECT_EQ(createXMLDataFromPropertyList(*String::createWithCharacters({u"a\0b", 3})), nullptr);
}

using PlistFiles = TempDir;

TEST_F(PlistFiles, AreWrittenAndReadBack) {
  auto d = MutableDictionary::create();
  d->setValue("name", str("Letter"));
  const std::string path = dir_ / "out.plist";
  ASSERT_TRUE(writePropertyListFile(path, *d));
  const auto back = readPropertyListFile(path, Mutability::kMutableContainers);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isEqual(*d));
  // The parent folder does not exist, and the write has to report that rather than create it.
  EXPECT_FALSE(writePropertyListFile((dir_ / "missing" / "x.plist").string(), *d));
}

// The first write shows the default mode, 0644. The second gives 0600 over an existing file, so
// keeping the old file's mode would fail.
TEST_F(PlistFiles, AreWrittenWithTheModeAskedForAndReplaceTheOldFile) {
  const std::string path = dir_ / "private.plist";
  ASSERT_TRUE(writePropertyListFile(path, *str("first")));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777U, 0644U);
  ASSERT_TRUE(writePropertyListFile(path, *str("second"), 0600));
  // Read again, since info still describes the file from before the second write.
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777U, 0600U);
  const auto back = readPropertyListFile(path, Mutability::kImmutable);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isEqual(*str("second")));
  // Exactly one entry may remain, so a temporary file left behind by either write would be
  // noticed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PlistFiles, ReadingFailuresGiveNothing) {
  EXPECT_EQ(readPropertyListFile((dir_ / "absent.plist").string(), Mutability::kImmutable),
            nullptr);
  EXPECT_EQ(readPropertyListFile(dir_.string(), Mutability::kImmutable), nullptr);  // a folder
  EXPECT_EQ(readPropertyListFile(write("bad.plist", "garbage"), Mutability::kImmutable), nullptr);
  const std::string locked = write("locked.plist", kPrefs);
  // Mode 0 takes away even the owner's right to read.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  if (::geteuid() != 0) {  // root reads files whatever their mode
    EXPECT_EQ(readPropertyListFile(locked, Mutability::kImmutable), nullptr);
  }
  // A file whose reading fails with an I/O error (reading this process's memory at offset 0).
  EXPECT_EQ(readPropertyListFile("/proc/self/mem", Mutability::kImmutable), nullptr);
  // The counterpart to the failures: the same helper and folder with valid contents do give a
  // result.
  EXPECT_NE(readPropertyListFile(write("good.plist", kPrefs), Mutability::kImmutable), nullptr);
  EXPECT_EQ(readPropertyListFile("", Mutability::kImmutable), nullptr);
}

TEST_F(PlistFiles, DataWithContentsOfURLNeedsAFileURL) {
  const std::string path = write("raw.bin", std::string{"\x00\x01", 2});
  const auto url = URL::createWithFileSystemPath(*str(path), false);
  const auto data = createDataWithContentsOfURL(*url);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->length(), 2);
  EXPECT_EQ(createDataWithContentsOfURL(*URL::createWithString(*str("http://x/raw.bin"))), nullptr);
}

}  // namespace
}  // namespace vezel4::cf
