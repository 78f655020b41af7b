#include "codec/key_table.h"
#include "support/key_table_files.h"

#include <gtest/gtest.h>
#include <nettle/des.h>
#include <stdlib.h>  // mkdtemp, setenv, unsetenv

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "codec/cipher.h"
#include "test_support/case_name.h"

namespace vezel4::codec {
namespace {

namespace fs = std::filesystem;

// A key whose bytes spell its name, so that a wrong choice shows which row was taken.
DesKey key(char name) { return {static_cast<std::uint8_t>(name), 'k', 'e', 'y', 0, 0, 0, 0}; }

// The identity order, with slot i at position i. It is also what a permutation of 0 to 15 must
// look like once sorted, which the built-in table's test relies on.
constexpr NibbleOrder kPlainOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// ---- Lookup -------------------------------------------------------------------------------------

struct LookupCase {
  const char* what;
  int table;  // 0: ordinary table, 1: table with a terminator among its entries
  std::uint32_t id;
  std::uint32_t subId;
  // The letter handed to key(). 'Z' is the fallback of both tables, and 'T' is the key of the
  // terminator placed inside the second one.
  char expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LookupCase; without it a failing case would be printed as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.what; }

class KeyLookup : public testing::TestWithParam<LookupCase> {
 protected:
  const std::array<KeyTable, 2> tables{
      KeyTable({{2, 0, key('A')},
                {4, 0, key('B')},
                {4, 1, key('C')},
                {4, 3, key('D')},
                {7, 5, key('E')},
                {7, 6, key('F')},
                {9, 0, key('G')},
                {4, 2, key('H')}},  // a second run of id 4, never reached
               key('Z'), kPlainOrder),
      KeyTable({{1, 0, key('A')},
                {kKeyTableTerminatorId, 0, key('T')},
                {3, 0, key('B')},
                {1, 2, key('C')}},
               key('Z'), kPlainOrder)};
};

TEST_P(KeyLookup, ChoosesTheRowTheRulesSay) {
  const auto& c = GetParam();
  EXPECT_EQ(tables[static_cast<std::size_t>(c.table)].lookupKey(c.id, c.subId), key(c.expected))
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, KeyLookup,
    testing::Values(LookupCase{"id with sub-id 0", 0, 2, 0, 'A'},
                    LookupCase{"sub-id 0 takes the first entry of the id", 0, 4, 0, 'B'},
                    LookupCase{"sub-id in the run", 0, 4, 3, 'D'},
                    LookupCase{"sub-id 1 in the run", 0, 4, 1, 'C'},
                    LookupCase{"sub-id 0 takes the first entry whatever its sub-id", 0, 7, 0, 'E'},
                    LookupCase{"later sub-id of a run that starts elsewhere", 0, 7, 6, 'F'},
                    LookupCase{"sub-id missing from the run takes the fallback", 0, 4, 9, 'Z'},
                    LookupCase{"sub-id only in a later run takes the fallback", 0, 4, 2, 'Z'},
                    LookupCase{"sub-id of another id takes the fallback", 0, 9, 5, 'Z'},
                    LookupCase{"id missing", 0, 5, 0, 'Z'},
                    LookupCase{"the terminator's id", 0, kKeyTableTerminatorId, 0, 'Z'},
                    LookupCase{"entry before an inner terminator", 1, 1, 0, 'A'},
                    LookupCase{"entry after the terminator is ignored", 1, 3, 0, 'T'},
                    LookupCase{"run continued after the terminator is ignored", 1, 1, 2, 'T'}),
    vezel4::testing_support::PrintedName{});

// ---- The built-in table and the installed sample ----------------------------------------------------

TEST(BuiltInKeyTable, HoldsThePanelsKeyAndEndsWithTheTerminator) {
  const KeyTable& table = KeyTable::builtIn();
  const auto rows = table.DesKeyTb();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().id, kKeyTableTerminatorId);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [](const auto& e) { return e.id == kKeyTableTerminatorId; }),
            1);
  EXPECT_LT(table.lookupIndex(4, 0), rows.size() - 1) << "id 4 sub-id 0 must not fall back";

  NibbleOrder sorted = table.order();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, kPlainOrder) << "the order is a permutation";
  EXPECT_NE(table.order(), kPlainOrder);

  for (const auto& row : rows) {
    const NibbleSlots slots = KeyDecode(row.key, table.order());
    std::array<std::uint8_t, 8> desKey{};
    for (std::size_t k = 0; k < 8; ++k)
      desKey[k] = static_cast<std::uint8_t>(slots[2 * k] << 4U | slots[2 * k + 1]);
    des_ctx context{};
    EXPECT_EQ(des_set_key(&context, desKey.data()), 1)
        << "weak key in row " << (&row - rows.data());
  }
}

TEST(BuiltInKeyTable, IsWhatTheInstalledSampleFileHolds) {
  const KeyTableResult sample = loadKeyTable(VEZEL4_SAMPLE_KEY_TABLE);
  ASSERT_TRUE(sample.has_value()) << sample.error();
  EXPECT_EQ(*sample, KeyTable::builtIn());
}

// ---- Provisioning file ----------------------------------------------------------------------------

constexpr std::string_view kSmallFile =
    "# comment line\n"
    "\n"
    "key 4 0 0123456789abcdef   # trailing comment\n"
    "\tkey\t0X4\t0x1\t89ABCDEF01234567\r\n"
    "key 4294967294 0xFFFFFFFF 0000000000000001\n"
    "fallback FFEEDDCCBBAA9988\n"
    "order 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0\n";

TEST(KeyTableFile, ParsesEntriesFallbackAndOrder) {
  const KeyTableResult result = parseKeyTable(kSmallFile, "small");
  ASSERT_TRUE(result.has_value()) << result.error();
  const KeyTable expected({{4, 0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
                           {4, 1, {0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67}},
                           {0xFFFFFFFEU, 0xFFFFFFFFU, {0, 0, 0, 0, 0, 0, 0, 1}}},
                          {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88},
                          {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
  EXPECT_EQ(*result, expected);
}

TEST(KeyTableFile, LinesMayComeInAnyOrderAndTheLastNeedsNoNewline) {
  const KeyTableResult result = parseKeyTable(
      "order 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0\nfallback FFEEDDCCBBAA9988\nkey 4 0 "
      "0123456789abcdef",
      "f");
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->DesKeyTb().size(), 2U);
}

struct FileErrorCase {
  const char* what;
  std::string lines;  // put before a valid rest of the file unless `whole` is set
  // The complete message, compared for equality, so rewording a parser message means editing it
  // here too.
  std::string error;
  bool whole = false;
};

void PrintTo(const FileErrorCase& c, std::ostream* os) { *os << c.what; }

class KeyTableFileErrors : public testing::TestWithParam<FileErrorCase> {};

TEST_P(KeyTableFileErrors, AreRefusedNamingFileAndLine) {
  const auto& c = GetParam();
  const std::string rest =
      "key 4 0 0123456789ABCDEF\n"
      "fallback FFEEDDCCBBAA9988\n"
      "order 3 1 4 0 5 9 2 6 8 7 10 15 11 13 12 14\n";
  const std::string text = c.whole ? c.lines : "# provisioning\n" + c.lines + "\n" + rest;
  const KeyTableResult result = parseKeyTable(text, "/etc/vezel4/key-table");
  EXPECT_FALSE(result.has_value()) << c.what;
  EXPECT_EQ(result.error(), c.error) << c.what;
}

// This and kFallback end in a newline so that they can be joined to other lines as they are.
const std::string kOrder = "order 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n";
const std::string kFallback = "fallback 0000000000000000\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTableFileErrors,
    testing::Values(
        FileErrorCase{
            "unknown entry", "keys 1 0 0123456789ABCDEF",
            "/etc/vezel4/key-table:2: unknown entry 'keys' (expected key, fallback or order)"},
        FileErrorCase{"key without its key", "key 1 0",
                      "/etc/vezel4/key-table:2: expected 'key ID SUBID KEYHEX', got 3 fields"},
        FileErrorCase{"key with an extra field", "key 1 0 0123456789ABCDEF 1",
                      "/etc/vezel4/key-table:2: expected 'key ID SUBID KEYHEX', got 5 fields"},
        FileErrorCase{"id not a number", "key 1x 0 0123456789ABCDEF",
                      "/etc/vezel4/key-table:2: ID '1x' is not an unsigned 32-bit number (decimal "
                      "or 0x-hex)"},
        FileErrorCase{"id negative", "key -1 0 0123456789ABCDEF",
                      "/etc/vezel4/key-table:2: ID '-1' is not an unsigned 32-bit number (decimal "
                      "or 0x-hex)"},
        FileErrorCase{"id beyond 32 bits", "key 4294967296 0 0123456789ABCDEF",
                      "/etc/vezel4/key-table:2: ID '4294967296' is not an unsigned 32-bit number "
                      "(decimal or 0x-hex)"},
        FileErrorCase{"sub-id with a bare prefix", "key 1 0x 0123456789ABCDEF",
                      "/etc/vezel4/key-table:2: SUBID '0x' is not an unsigned 32-bit number "
                      "(decimal or 0x-hex)"},
        FileErrorCase{"sub-id hex beyond 32 bits", "key 1 0x100000000 0123456789ABCDEF",
                      "/etc/vezel4/key-table:2: SUBID '0x100000000' is not an unsigned 32-bit "
                      "number (decimal or "
                      "0x-hex)"},
        FileErrorCase{"key too short", "key 1 0 0123456789ABCDE",
                      "/etc/vezel4/key-table:2: KEYHEX '0123456789ABCDE' is not 16 hex digits"},
        FileErrorCase{"key not hex", "key 1 0 0123456789ABCDEG",
                      "/etc/vezel4/key-table:2: KEYHEX '0123456789ABCDEG' is not 16 hex digits"},
        FileErrorCase{"key with a prefix", "key 1 0 0x0123456789ABCDEF",
                      "/etc/vezel4/key-table:2: KEYHEX '0x0123456789ABCDEF' is not 16 hex digits"},
        FileErrorCase{"terminator id", "key 0xFFFFFFFF 0 0123456789ABCDEF",
                      "/etc/vezel4/key-table:2: ID 0xFFFFFFFF marks the end of the table; give its "
                      "key with a "
                      "fallback line"},
        FileErrorCase{"fallback without key", "fallback",
                      "/etc/vezel4/key-table:2: expected 'fallback KEYHEX', got 1 fields"},
        FileErrorCase{"fallback bad hex", "fallback 01234567",
                      "/etc/vezel4/key-table:2: KEYHEX '01234567' is not 16 hex digits"},
        FileErrorCase{"second fallback", "fallback 0123456789ABCDEF",
                      "/etc/vezel4/key-table:4: second fallback line (the first is line 2)"},
        FileErrorCase{"order too short", "order 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14",
                      "/etc/vezel4/key-table:2: expected 16 slot numbers after 'order', got 15"},
        FileErrorCase{"order slot too big", "order 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 16",
                      "/etc/vezel4/key-table:2: '16' is not a slot number 0 to 15"},
        FileErrorCase{"order slot not a number", "order 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 f",
                      "/etc/vezel4/key-table:2: 'f' is not a slot number 0 to 15"},
        FileErrorCase{"order not a permutation", "order 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0",
                      "/etc/vezel4/key-table:2: slot 0 appears twice; the order must be a "
                      "permutation of 0 to 15"},
        FileErrorCase{"second order", "order 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
                      "/etc/vezel4/key-table:5: second order line (the first is line 2)"},
        FileErrorCase{"duplicate sub-id", "key 4 0 0123456789ABCDEF",
                      "/etc/vezel4/key-table:3: key 0x00000004 0x00000000 is never chosen: the "
                      "lookup takes line 2 "
                      "for it (sub-ids of one id must be distinct, sub-id 0 first)"},
        FileErrorCase{"sub-id 0 not first", "key 4 7 0123456789ABCDEF",
                      "/etc/vezel4/key-table:3: key 0x00000004 0x00000000 is never chosen: the "
                      "lookup takes line 2 "
                      "for it (sub-ids of one id must be distinct, sub-id 0 first)"},
        FileErrorCase{
            "id split in two runs",
            "key 4 1 0123456789ABCDEF\nkey 5 0 0123456789ABCDEF\nkey 4 2 0123456789ABCDEF",
            "/etc/vezel4/key-table:4: key 0x00000004 0x00000002 is never chosen: the entries of "
            "one id "
            "must follow each other (the first is line 2)"},
        FileErrorCase{"no order line", "key 1 0 0123456789ABCDEF\n" + kFallback,
                      "/etc/vezel4/key-table: no order line", true},
        FileErrorCase{"no fallback line", "key 1 0 0123456789ABCDEF\n" + kOrder,
                      "/etc/vezel4/key-table: no fallback line", true},
        FileErrorCase{"no key line", kFallback + kOrder, "/etc/vezel4/key-table: no key line",
                      true},
        FileErrorCase{"empty file", "", "/etc/vezel4/key-table: no key line", true},
        FileErrorCase{
            "first error wins", "key 1 0 0123456789ABCDEF\nbogus\nkey 1",
            "/etc/vezel4/key-table:2: unknown entry 'bogus' (expected key, fallback or order)",
            true}),
    vezel4::testing_support::PrintedName{});

// ---- Choosing the installed table -------------------------------------------------------------------

class KeyTableChoice : public testing_support::KeyTableFiles {
 protected:
  void SetUp() override {
    // Must run first: it creates the folder that write() puts the files in and unsets
    // VEZEL4_KEY_TABLE.
    KeyTableFiles::SetUp();
    good = write("good", "key 4 0 0123456789ABCDEF\nfallback FFEEDDCCBBAA9988\n" + kOrder);
    other = write("other", "key 4 0 1111111111111111\nfallback 2222222222222222\n" + kOrder);
    bad = write("bad", "key 4 0 0123456789ABCDEF\nfallback FFEEDDCCBBAA9988\norder 1 2 3\n");
  }

  static DesKey fallbackOf(const KeyTableResult& result) { return result->DesKeyTb().back().key; }

  std::string good, other, bad;
};

TEST_F(KeyTableChoice, TheEnvironmentWinsThenTheBuildSettingThenTheBuiltInTable) {
  const DesKey goodFallback{0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88};
  const DesKey otherFallback{0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22};

  auto chosen = chooseKeyTable(good, other);
  ASSERT_TRUE(chosen) << chosen.error();
  EXPECT_EQ(fallbackOf(chosen), goodFallback);

  chosen = chooseKeyTable(std::nullopt, other);
  ASSERT_TRUE(chosen) << chosen.error();
  EXPECT_EQ(fallbackOf(chosen), otherFallback);

  chosen = chooseKeyTable("", other);  // set but empty counts as not set
  ASSERT_TRUE(chosen) << chosen.error();
  EXPECT_EQ(fallbackOf(chosen), otherFallback);

  chosen = chooseKeyTable(std::nullopt, "");
  ASSERT_TRUE(chosen) << chosen.error();
  EXPECT_EQ(*chosen, KeyTable::builtIn());
}

TEST_F(KeyTableChoice, ABadFileIsAnErrorAndNeverReplacedByAnotherTable) {
  auto chosen = chooseKeyTable(bad, good);
  EXPECT_FALSE(chosen);
  EXPECT_EQ(chosen.error(), bad + ":3: expected 16 slot numbers after 'order', got 3");

  chosen = chooseKeyTable(std::nullopt, bad);
  EXPECT_FALSE(chosen);
  EXPECT_EQ(chosen.error(), bad + ":3: expected 16 slot numbers after 'order', got 3");

  const std::string missing = (dir() / "missing").string();
  chosen = chooseKeyTable(missing, "");
  EXPECT_FALSE(chosen);
  EXPECT_EQ(chosen.error(), missing + ": cannot open: No such file or directory");
}

TEST_F(KeyTableChoice, InstalledTableFollowsTheEnvironmentVariable) {
  ASSERT_EQ(setenv("VEZEL4_KEY_TABLE", good.c_str(), 1), 0);
  auto installed = installedKeyTable();
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(installed->lookupKey(4, 0), (DesKey{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));

  ASSERT_EQ(setenv("VEZEL4_KEY_TABLE", bad.c_str(), 1), 0);
  installed = installedKeyTable();
  EXPECT_FALSE(installed);
  EXPECT_NE(installed.error().find(bad + ":3:"), std::string::npos) << installed.error();
}

TEST_F(KeyTableChoice, RefusesWhatIsNotAReadableSmallFile) {
  auto loaded = loadKeyTable(dir().string());
  EXPECT_FALSE(loaded);
  EXPECT_EQ(loaded.error().rfind(dir().string() + ": ", 0), 0U) << loaded.error();

  const std::string huge = write("huge", std::string(1024 * 1024 + 1, '#'));
  loaded = loadKeyTable(huge);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), huge + ": larger than 1 MiB, not a key table");
}

}  // namespace
}  // namespace vezel4::codec
