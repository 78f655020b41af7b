// INTERIM (see field_rules.h).
#include "field_rules.h"

#include <algorithm>
#include <array>

#include "../../panels/security/src/east_asian_width_table.h"

namespace vezel4::filter::detail {
namespace {

// Holds the rules of the security fields and checks values against them. findSecurityField gives
// the row for a key, and checkFieldValue tests a value against such a row for encoding, characters
// and width, in that order. Both checkFieldValue and widthOfUtf8 decode through forEach, and the
// constant table is the only state they share.
constexpr std::array<SecurityField, 8> kFields{{
    {"local.orvane.printers.vezel4.secureName", CharacterType::kAscii, 16, false, true},
    {"local.orvane.printers.vezel4.secureKey", CharacterType::kAscii, 8, true, false},
    {"local.orvane.printers.vezel4.boxFileName", CharacterType::kWide, 30, false, false},
    {"local.orvane.printers.vezel4.boxNumber", CharacterType::kNumeric, 9, false, true},
    {"local.orvane.printers.vezel4.userName", CharacterType::kWide, 64, false, true},
    {"local.orvane.printers.vezel4.userKey", CharacterType::kAscii, 64, true, false},
    {"local.orvane.printers.vezel4.sectionName", CharacterType::kAscii, 8, false, false},
    {"local.orvane.printers.vezel4.sectionKey", CharacterType::kAscii, 8, true, false},
}};

bool accepts(CharacterType type, char32_t c) {
  const bool reserved = c == U'"' || c == U'+';
  switch (type) {
    case CharacterType::kAscii:
      return c >= 0x20 && c <= 0x7E && !reserved;
    case CharacterType::kAlphaNumeric:
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    case CharacterType::kNumeric:
      return c >= '0' && c <= '9';
    case CharacterType::kWide:
      break;
  }
  // kWide ends up here; NUL passes this test and is refused by checkFieldValue.
  return !reserved && !(c >= 0xD800 && c <= 0xDFFF);
}

int widthOf(char32_t c) {
  if (c <= 0xFF || c == 0x20AC || (c >= 0x10000 && c <= 0x1FFFF)) return 1;
  if ((c >= 0x20000 && c <= 0x3FFFD) || (c >= 0xE0100 && c <= 0xE01EF) || c >= 0xF0000) return 2;
  const auto ranges = security::eastAsianWideRanges();
  // The search needs ranges that are sorted and disjoint: it finds the first one ending at or
  // after c, which holds c only if it also starts at or before it.
  const auto r = std::lower_bound(ranges.begin(), ranges.end(), c,
                                  [](const security::CodePointRange& range, char32_t v) { return range.last < v; });
  return r != ranges.end() && r->first <= c ? 2 : 1;
}

// Decodes `text`; false when it is no well-formed UTF-8.
template <typename Visit>
bool forEach(std::string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Bytes 0x80 to 0xC1 give 0: they are continuation bytes or could only lead an overlong form.
    std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || b > 0xF4 || i + n > text.size()) return false;
    // The mask keeps the lead byte's payload: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    char32_t c = n == 1 ? b : (b & (0x7F >> n));
    for (std::size_t k = 1; k < n; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if ((n == 3 && c < 0x800) || (n == 4 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // Runs before the later bytes are checked, so a visitor may have seen a prefix when the result
    // is false.
    visit(c);
    i += n;
  }
  return true;
}

}  // namespace

const SecurityField* findSecurityField(std::string_view key) noexcept {
  for (const SecurityField& field : kFields) {
    if (key == field.key) return &field;
  }
  return nullptr;
}

long widthOfUtf8(std::string_view value) noexcept {
  long width = 0;
  // Malformed text yields the width of the characters before the bad sequence.
  static_cast<void>(forEach(value, [&](char32_t c) { width += widthOf(c); }));
  return width;
}

FieldValueCheck checkFieldValue(const SecurityField& field, std::string_view value) noexcept {
  bool taken = true;
  // Decoding goes on after a refused character, so malformed bytes further on still give kNotUtf8.
  if (!forEach(value, [&](char32_t c) { taken = taken && c != 0 && accepts(field.type, c); })) {
    return FieldValueCheck::kNotUtf8;
  }
  if (!taken) return FieldValueCheck::kRefusedCharacter;
  // The limit is inclusive: with maxWidth 30, fifteen characters of width 2 fit and sixteen do
  // not.
  return widthOfUtf8(value) > field.maxWidth ? FieldValueCheck::kTooWide : FieldValueCheck::kAccepted;
}

}  // namespace vezel4::filter::detail
