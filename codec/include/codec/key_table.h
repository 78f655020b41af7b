#pragma once
// The password cipher's provisioning data: the key table and the nibble order.
//
// Whoever decrypts the stored passwords (the device) must use the same table and order as the
// encrypting side, so an installation may replace the built-in values with a provisioning file.
//
// Provisioning file: plain text, one entry a line; "#" starts a comment that runs to the end of
// the line; blank lines are ignored; fields are separated by spaces or tabs.
//
//     key ID SUBID KEYHEX      one table entry; ID and SUBID are unsigned 32-bit numbers, decimal
//                              or "0x"/"0X" hexadecimal, KEYHEX is exactly 16 hex digits (8 bytes)
//     fallback KEYHEX          the terminator's key, used when the lookup finds no entry
//     order S0 S1 ... S15      the nibble order, a permutation of 0 to 15
//
// Exactly one fallback line, exactly one order line and at least one key line are required, in
// any order; the key lines keep the order of the file. A key line is refused when its ID is
// 0xFFFFFFFF (the terminator's id) or when the lookup could never choose it: the entries of one id
// must follow each other, their sub-ids must be distinct, and an entry with sub-id 0 must be the
// first of its id (a lookup for sub-id 0 always takes the first entry of the id).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result/expected.h"

namespace vezel4::codec {

// Id of the entry that ends the key table; its key is the fallback key.
inline constexpr std::uint32_t kKeyTableTerminatorId = 0xFFFFFFFFU;

// 8 bytes of DES key material.
using DesKey = std::array<std::uint8_t, 8>;

// Where each half of each key byte goes: key byte k's high four bits go to slot order[2k], its low
// four bits to slot order[2k + 1]. A permutation of 0 to 15.
using NibbleOrder = std::array<std::uint8_t, 16>;

// One row of the key table.
struct KeyTableEntry {
  std::uint32_t id = 0;
  std::uint32_t subId = 0;
  DesKey key{};

  friend bool operator==(const KeyTableEntry&, const KeyTableEntry&) = default;
};

// A key table with its nibble order. The rows are held as `DesKeyTb`: the given entries followed
// by the terminator {kKeyTableTerminatorId, 0, fallback}. As in any such table, the first entry
// whose id is kKeyTableTerminatorId ends it: if the given entries already hold one, the lookup
// stops there and uses that entry's key as the fallback, and every row after it is ignored.
class KeyTable {
 public:
  // `order` must be a permutation of 0 to 15 (the parser guarantees it for files); slot numbers
  // are taken modulo 16.
  KeyTable(std::vector<KeyTableEntry> entries, const DesKey& fallback, const NibbleOrder& order);

  // The product's built-in table (ids 1, 2, 4, 0x10 and 0x100; id 4 sub-id 0 is the panel's).
  [[nodiscard]] static const KeyTable& builtIn();

  // Every row, the terminator appended by the constructor included.
  [[nodiscard]] std::span<const KeyTableEntry> DesKeyTb() const noexcept { return rows_; }
  [[nodiscard]] const NibbleOrder& order() const noexcept { return order_; }

  // Index in DesKeyTb() of the row whose key the lookup chooses for `keyId` and `keySubId`:
  //  1. only rows before the first terminator take part;
  //  2. the first row whose id is keyId; none: the terminator;
  //  3. keySubId 0: that row;
  //  4. otherwise the first row of the run of keyId rows starting there whose sub-id is keySubId;
  //     none in the run: the terminator (not the run's first row).
  [[nodiscard]] std::size_t lookupIndex(std::uint32_t keyId, std::uint32_t keySubId) const noexcept;

  // The key of the row lookupIndex() chooses.
  [[nodiscard]] const DesKey& lookupKey(std::uint32_t keyId, std::uint32_t keySubId) const noexcept;

  friend bool operator==(const KeyTable&, const KeyTable&) = default;

 private:
  std::vector<KeyTableEntry> rows_;
  NibbleOrder order_{};
};

// A key table, or the reason there is none: "FILE:LINE: what" or "FILE: what".
using KeyTableResult = Expected<KeyTable, std::string>;

// Parses the provisioning file text `text`; `fileName` names it in error messages. The first
// error found is reported; a file with any error gives no table.
[[nodiscard]] KeyTableResult parseKeyTable(std::string_view text, std::string_view fileName);

// Reads and parses the provisioning file at `path`. A file that cannot be read or is larger than
// 1 MiB is refused.
[[nodiscard]] KeyTableResult loadKeyTable(const std::string& path);

// The table chosen by `environmentValue` (the value of VEZEL4_KEY_TABLE, nothing when it is not
// set) and `buildSetting` (the VEZEL4_KEY_TABLE_FILE setting of the build): the file named by the
// environment value when it is set and not empty, else the file named by the build setting when
// that is not empty, else the built-in table. A named file that cannot be used is an error; the
// built-in table never stands in for it.
[[nodiscard]] KeyTableResult chooseKeyTable(std::optional<std::string_view> environmentValue,
                                            std::string_view buildSetting);

// chooseKeyTable() with this process's VEZEL4_KEY_TABLE and the build's setting. Reads the file
// on every call.
[[nodiscard]] KeyTableResult installedKeyTable();

// The VEZEL4_KEY_TABLE_FILE setting this library was built with (empty: built-in table).
[[nodiscard]] std::string_view keyTableBuildSetting() noexcept;

}  // namespace vezel4::codec
