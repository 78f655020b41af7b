#include "codec/key_table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include "codec/encoding.h"
#include "key_table_setting.h"

namespace vezel4::codec {
namespace {

// The product's provisioning data. Id 4 sub-id 0 encrypts every password the panel stores; the
// other ids are kept for the device's other clients. The last row is the terminator.
constexpr std::array<KeyTableEntry, 12> kBuiltInDesKeyTb{{
    {0x001, 0x00, {0xFC, 0x24, 0x8C, 0x1F, 0xE1, 0xAA, 0x80, 0x69}},
    {0x002, 0x00, {0x4D, 0xB9, 0x4C, 0x38, 0xB8, 0x0D, 0x9A, 0xE3}},
    {0x002, 0x01, {0x3F, 0x6F, 0xC9, 0x37, 0xFE, 0x0F, 0x71, 0xE8}},
    {0x002, 0x02, {0xE1, 0x0D, 0x32, 0xD8, 0x77, 0xCF, 0x8D, 0x71}},
    {0x004, 0x00, {0x9F, 0x83, 0x42, 0xD5, 0x0A, 0xD8, 0x85, 0x27}},
    {0x004, 0x01, {0xE1, 0x93, 0xCD, 0x28, 0x56, 0xB1, 0x2F, 0xE3}},
    {0x004, 0x02, {0x74, 0x77, 0x53, 0x32, 0x5B, 0x56, 0x1F, 0x5C}},
    {0x004, 0x05, {0x77, 0x7A, 0x87, 0xFA, 0x2B, 0xB4, 0x0B, 0x0F}},
    {0x010, 0x10, {0x9F, 0xEF, 0x0F, 0xFB, 0x19, 0x83, 0xE4, 0x75}},
    {0x010, 0x11, {0xD4, 0x7B, 0xBC, 0xB8, 0x27, 0x08, 0xF4, 0x55}},
    {0x100, 0x00, {0xE2, 0x64, 0x1F, 0x5A, 0x3A, 0xFD, 0x0F, 0xD7}},
    {kKeyTableTerminatorId, 0x00, {0x1A, 0x8D, 0x2D, 0xCA, 0x73, 0x73, 0x75, 0x4E}},
}};

// Read in pairs: key byte 0 sends its high half to slot 13 and its low half to slot 7, byte 1 to
// slots 8 and 6. The values must stay a permutation, since a repeated slot would overwrite one
// nibble and leave another slot zero. Nothing checks this constant, and changing it changes the
// DES keys made from the table.
constexpr NibbleOrder kBuiltInNibbleOrder{13, 7, 8, 6, 1, 15, 5, 9, 4, 2, 12, 11, 10, 0, 14, 3};

constexpr std::size_t kMaxKeyTableFileBytes = 1024 * 1024;

// ---- Parsing ----------------------------------------------------------------------------------

std::optional<std::uint32_t> parseUnsigned32(std::string_view text) noexcept {
  int base = 10;
  // The prefix is removed because from_chars does not accept it. A bare "0x" stays decimal and is
  // refused below, where reading stops at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Both tests are needed: 4294967296 overflows and sets the error, while "12a" reads as 12
  // without error but stops before the "a".
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<DesKey> parseKeyHex(std::string_view text) noexcept {
  DesKey key{};
  if (text.size() != key.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto high = hexDigitValue(text[2 * i]);
    const auto low = hexDigitValue(text[2 * i + 1]);
    if (!high || !low) return std::nullopt;
    key[i] = static_cast<std::uint8_t>((*high << 4U) | *low);
  }
  return key;
}

// The fields are views into `line`, so they last only as long as the text being parsed.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  constexpr std::string_view kBlanks = " \t";
  std::size_t at = line.find_first_not_of(kBlanks);
  while (at != std::string_view::npos) {
    // The last field has no blank after it; the npos is cut to the line's length, and the next
    // search from there finds nothing and ends the loop.
    const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(kBlanks, end);
  }
  return fields;
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.append(1, '\'').append(text).append(1, '\'');
  return out;
}

// Writes eight digits with leading zeros: shifts 28 down to 0 turn 4 into 0x00000004.
std::string hex32(std::uint32_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) {
    out.push_back(kDigits[(value >> static_cast<unsigned>(shift)) & 0x0FU]);
  }
  return out;
}

// Collects the lines of one file; the first error wins.
class KeyTableParser {
 public:
  explicit KeyTableParser(std::string_view fileName) : fileName_(fileName) {}

  // False once an error is recorded.
  bool parseLine(std::string_view line, std::size_t lineNumber) {
    if (const auto comment = line.find('#'); comment != std::string_view::npos)
      line = line.substr(0, comment);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto fields = splitFields(line);
    if (fields.empty()) return true;
    lineNumber_ = lineNumber;
    if (fields[0] == "key") return parseKey(fields);
    if (fields[0] == "fallback") return parseFallback(fields);
    if (fields[0] == "order") return parseOrder(fields);
    return fail("unknown entry " + quoted(fields[0]) + " (expected key, fallback or order)");
  }

  KeyTableResult finish() {
    if (!error_.empty()) return Unexpected{std::move(error_)};
    if (entries_.empty()) return failFile("no key line");
    if (!fallback_) return failFile("no fallback line");
    if (!order_) return failFile("no order line");
    KeyTable table(std::move(entries_), *fallback_, *order_);
    if (auto unreachable = findUnreachableEntry(table); !unreachable.empty())
      return Unexpected{std::move(unreachable)};
    return table;
  }

 private:
  bool parseKey(const std::vector<std::string_view>& fields) {
    if (fields.size() != 4) {
      return fail("expected 'key ID SUBID KEYHEX', got " + std::to_string(fields.size()) +
                  " fields");
    }
    const auto id = parseUnsigned32(fields[1]);
    if (!id)
      return fail("ID " + quoted(fields[1]) +
                  " is not an unsigned 32-bit number (decimal or 0x-hex)");
    const auto subId = parseUnsigned32(fields[2]);
    if (!subId)
      return fail("SUBID " + quoted(fields[2]) +
                  " is not an unsigned 32-bit number (decimal or 0x-hex)");
    const auto key = parseKeyHex(fields[3]);
    if (!key) return fail("KEYHEX " + quoted(fields[3]) + " is not 16 hex digits");
    if (*id == kKeyTableTerminatorId) {
      return fail("ID 0xFFFFFFFF marks the end of the table; give its key with a fallback line");
    }
    entries_.push_back({*id, *subId, *key});
    entryLines_.push_back(lineNumber_);
    return true;
  }

  bool parseFallback(const std::vector<std::string_view>& fields) {
    if (fallbackLine_ != 0)
      return fail("second fallback line (the first is line " + std::to_string(fallbackLine_) + ")");
    if (fields.size() != 2) {
      return fail("expected 'fallback KEYHEX', got " + std::to_string(fields.size()) + " fields");
    }
    const auto key = parseKeyHex(fields[1]);
    if (!key) return fail("KEYHEX " + quoted(fields[1]) + " is not 16 hex digits");
    fallback_ = *key;
    fallbackLine_ = lineNumber_;
    return true;
  }

  bool parseOrder(const std::vector<std::string_view>& fields) {
    if (orderLine_ != 0)
      return fail("second order line (the first is line " + std::to_string(orderLine_) + ")");
    NibbleOrder order{};
    if (fields.size() != order.size() + 1) {
      return fail("expected 16 slot numbers after 'order', got " +
                  std::to_string(fields.size() - 1));
    }
    std::array<bool, 16> used{};
    for (std::size_t i = 0; i < order.size(); ++i) {
      const auto slot = parseUnsigned32(fields[i + 1]);
      if (!slot || *slot >= order.size())
        return fail(quoted(fields[i + 1]) + " is not a slot number 0 to 15");
      if (used[*slot])
        return fail("slot " + std::to_string(*slot) +
                    " appears twice; the order must be a permutation of 0 to 15");
      used[*slot] = true;
      order[i] = static_cast<std::uint8_t>(*slot);
    }
    order_ = order;
    orderLine_ = lineNumber_;
    return true;
  }

  // An entry that the lookup can never choose is a mistake in the file (its key would silently go
  // unused); the message names the entry's line.
  std::string findUnreachableEntry(const KeyTable& table) const {
    const auto rows = table.DesKeyTb();
    for (std::size_t i = 0; i < entryLines_.size(); ++i) {
      const std::size_t chosen = table.lookupIndex(rows[i].id, rows[i].subId);
      if (chosen == i) continue;
      const std::string what =
          "key " + hex32(rows[i].id) + " " + hex32(rows[i].subId) + " is never chosen: ";
      std::size_t runStart = 0;
      while (rows[runStart].id != rows[i].id) ++runStart;
      std::size_t runEnd = runStart;
      while (runEnd < entryLines_.size() && rows[runEnd].id == rows[i].id) ++runEnd;
      if (i >= runEnd) {
        return at(entryLines_[i],
                  what + "the entries of one id must follow each other (the first is line " +
                      std::to_string(entryLines_[runStart]) + ")");
      }
      return at(entryLines_[i], what + "the lookup takes line " +
                                    std::to_string(entryLines_[chosen]) +
                                    " for it (sub-ids of one id must be distinct, sub-id 0 first)");
    }
    return {};
  }

  std::string at(std::size_t line, std::string_view what) const {
    return std::string(fileName_) + ":" + std::to_string(line) + ": " + std::string(what);
  }

  // Returns false so that a parse step can return the call directly, which ends the reading in
  // parseKeyTable and keeps this message as the first one.
  bool fail(std::string_view what) {
    error_ = at(lineNumber_, what);
    return false;
  }

  KeyTableResult failFile(std::string_view what) const {
    return Unexpected{std::string(fileName_) + ": " + std::string(what)};
  }

  // A view of the caller's text, which must outlive the parser.
  std::string_view fileName_;
  std::size_t lineNumber_ = 0;
  std::vector<KeyTableEntry> entries_;
  std::vector<std::size_t> entryLines_;
  std::optional<DesKey> fallback_;
  // 0 means no such line yet, which works because file lines are counted from 1.
  std::size_t fallbackLine_ = 0;
  std::optional<NibbleOrder> order_;
  std::size_t orderLine_ = 0;
  std::string error_;
};

}  // namespace

KeyTable::KeyTable(std::vector<KeyTableEntry> entries, const DesKey& fallback,
                   const NibbleOrder& order)
    : rows_(std::move(entries)) {
  rows_.push_back({kKeyTableTerminatorId, 0, fallback});
  std::transform(order.begin(), order.end(), order_.begin(),
                 [](std::uint8_t slot) { return static_cast<std::uint8_t>(slot & 0x0FU); });
}

const KeyTable& KeyTable::builtIn() {
  // Built on the first call and kept until the program ends, so the reference stays valid. The
  // last built-in row is left out because the constructor makes the terminator from its key.
  static const KeyTable table(
      std::vector<KeyTableEntry>(kBuiltInDesKeyTb.begin(), kBuiltInDesKeyTb.end() - 1),
      kBuiltInDesKeyTb.back().key, kBuiltInNibbleOrder);
  return table;
}

std::size_t KeyTable::lookupIndex(std::uint32_t keyId, std::uint32_t keySubId) const noexcept {
  const auto isTerminator = [](const KeyTableEntry& e) { return e.id == kKeyTableTerminatorId; };
  // The constructor appended a terminator, so there is always one.
  const auto terminator = std::find_if(rows_.begin(), rows_.end(), isTerminator);
  const auto index = [this](auto it) { return static_cast<std::size_t>(it - rows_.begin()); };

  const auto first = std::find_if(rows_.begin(), terminator,
                                  [keyId](const KeyTableEntry& e) { return e.id == keyId; });
  if (first == terminator) return index(terminator);
  if (keySubId == 0) return index(first);
  for (auto it = first; it != terminator && it->id == keyId; ++it) {
    if (it->subId == keySubId) return index(it);
  }
  return index(terminator);
}

// The reference points into this table's rows, so it must not be used after the table is gone.
const DesKey& KeyTable::lookupKey(std::uint32_t keyId, std::uint32_t keySubId) const noexcept {
  return rows_[lookupIndex(keyId, keySubId)].key;
}

KeyTableResult parseKeyTable(std::string_view text, std::string_view fileName) {
  KeyTableParser parser(fileName);
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    // Blank and comment lines are counted too, so the numbers in messages match the file.
    if (!parser.parseLine(text.substr(0, end), ++lineNumber)) break;
    // Skips the newline as well; the minimum covers a last line without one, where end + 1 would
    // pass the end of the text.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return parser.finish();
}

KeyTableResult loadKeyTable(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Unexpected{path + ": cannot open: " + std::strerror(errno)};
  std::string text(kMaxKeyTableFileBytes + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) return Unexpected{path + ": cannot read"};
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > kMaxKeyTableFileBytes)
    return Unexpected{path + ": larger than 1 MiB, not a key table"};
  return parseKeyTable(text, path);
}

KeyTableResult chooseKeyTable(std::optional<std::string_view> environmentValue,
                              std::string_view buildSetting) {
  if (environmentValue && !environmentValue->empty())
    return loadKeyTable(std::string(*environmentValue));
  if (!buildSetting.empty()) return loadKeyTable(std::string(buildSetting));
  return KeyTable::builtIn();
}

KeyTableResult installedKeyTable() {
  const char* const environmentValue = std::getenv("VEZEL4_KEY_TABLE");
  return chooseKeyTable(environmentValue != nullptr
                            ? std::optional<std::string_view>(environmentValue)
                            : std::nullopt,
                        keyTableBuildSetting());
}

std::string_view keyTableBuildSetting() noexcept { return kKeyTableFileSetting; }

}  // namespace vezel4::codec
