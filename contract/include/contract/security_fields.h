#pragma once
// The rules of the Security page's eight text fields, which are the rules of the device fields
// behind them: for each field its key, its name on the command lines, character type, maximum
// width and whether it is a password or a required field; the character filters of the types;
// the width count. A new field is its row here (and its key in job_options.h, its typed option
// there, its place in a mode or feature of output_modes.h). The Security
// panel applies them as the user types, the filter to the values a job brings, from here alone.
//
// Texts are judged as they stand: the panel puts a field's text in Unicode Normalization Form C
// before it measures or filters it, so a caller with text from elsewhere normalises it first.
//
// Width. Text is measured in width units, not characters (widthOfCodePoint): every code point
// below U+0100 counts 1; U+20AC and plane 1 count 1; planes 2 and 3 (to U+2FFFD and U+3FFFD), the
// variation selectors U+E0100 … U+E01EF and the private-use planes (to U+FFFFD and U+10FFFD)
// count 2; any other code point counts 2 when its East Asian Width class in the Unicode 4.1 data
// is W, F or A (kEastAsianWideRanges), and 1 otherwise (so a BMP code point that 4.1 leaves
// unassigned counts 1). A surrogate code point (only UTF-16 or UTF-32 text can hold one) counts 1.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/east_asian_width_table.h"
#include "contract/job_options.h"
#include "contract/output_modes.h"
#include "contract/utf8.h"

namespace vezel4::contract {

// The character types. The values are the panel's (its property table stores them as numbers;
// its type 2, letters and digits only, is one no field has).
enum class CharacterType : std::int32_t {
  kWide = 0,     // every code point but U+0022 ("), U+002B (+) and the surrogates
  kAscii = 1,    // U+0020 … U+007E but U+0022 and U+002B
  kNumeric = 3,  // 0 … 9
};

struct SecurityField {
  const char* key;               // the job-option key of the field's value (job_options.h)
  std::string_view commandLine;  // its name on the command lines (vezel4-print --type NAME=…,
                                 // --password NAME; vezel4-codec prepare --password NAME)
  std::string_view what;         // what it holds, for messages ("a box number")
  std::string_view typedOption;  // its typed option for other dialogs (kTypedFieldOptions)
  CharacterType type;            // what may be typed
  std::int32_t maxWidth;         // in width units
  bool password;  // isPasswordKey(key): typed into a secure field, sent as password text
  bool required;  // must not be empty when its mode or feature is on (output_modes.h)
  std::string_view zeroRefused;  // not empty for a number that must not be 0: why, for messages
};

namespace detail {
constexpr SecurityField field(const char* key, std::string_view commandLine, std::string_view what,
                              CharacterType type, std::int32_t maxWidth,
                              std::string_view zeroRefused = {}) noexcept {
  return {key,
          commandLine,
          what,
          typedOptionOfField(key),
          type,
          maxWidth,
          isPasswordKey(key),
          isRequiredField(key),
          zeroRefused};
}
}  // namespace detail

// The eight fields, in the order of the Security page.
inline constexpr std::array<SecurityField, 8> kSecurityFields{{
    detail::field(kSecureName, "secure-id", "a secure print identifier", CharacterType::kAscii, 16),
    detail::field(kSecureKey, "secure", "a secure print password", CharacterType::kAscii, 8),
    detail::field(kBoxFileName, "box-file-name", "a box file name", CharacterType::kWide, 30),
    detail::field(kBoxNumber, "box-number", "a box number", CharacterType::kNumeric, 9,
                  "box number 0: there is no document box 0"),
    detail::field(kUserName, "user-name", "a user name", CharacterType::kWide, 64),
    detail::field(kUserKey, "user", "a user password", CharacterType::kAscii, 64),
    detail::field(kSectionName, "section-name", "a section name", CharacterType::kAscii, 8),
    detail::field(kSectionKey, "section", "a section password", CharacterType::kAscii, 8),
}};

// True when `key` is exactly a field's key (checked without pointers, which GCC cannot compare in
// a constant expression under the sanitizers).
[[nodiscard]] constexpr bool isSecurityFieldKey(std::string_view key) noexcept {
  return std::any_of(kSecurityFields.begin(), kSecurityFields.end(),
                     [&](const SecurityField& field) { return key == field.key; });
}

// The field whose key is exactly `key` (case-sensitive), or null.
[[nodiscard]] constexpr const SecurityField* findSecurityField(std::string_view key) noexcept {
  for (const SecurityField& field : kSecurityFields) {
    if (key == field.key) return &field;
  }
  return nullptr;
}

// The field the command lines name `name`, among the password fields (`password`) or the others,
// or null.
[[nodiscard]] constexpr const SecurityField* findCommandLineField(std::string_view name,
                                                                  bool password) noexcept {
  for (const SecurityField& field : kSecurityFields) {
    if (field.password == password && name == field.commandLine) return &field;
  }
  return nullptr;
}

// The command-line names of the password fields (`password`) or the others, in the page's order,
// joined by `separator`, and the last two by `last` when it is given ("secure, user or section").
[[nodiscard]] inline std::string commandLineNames(bool password, std::string_view separator,
                                                  std::string_view last = {}) {
  std::vector<std::string_view> names;
  for (const SecurityField& field : kSecurityFields) {
    if (field.password == password) names.push_back(field.commandLine);
  }
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += i + 1 == names.size() && !last.empty() ? last : separator;
    joined += names[i];
  }
  return joined;
}

// Every password key is a field's: the panel types and encrypts it, the filter sends it by count.
static_assert(std::all_of(kPasswordKeys.begin(), kPasswordKeys.end(), isSecurityFieldKey));
// Every field a mode or feature uses is a field of the page, and every field has its typed option.
static_assert(std::all_of(kOutputModes.begin(), kOutputModes.end(), [](const OutputMode& mode) {
  const auto isField = [](const char* key) { return isSecurityFieldKey(key); };
  return std::all_of(mode.required.begin(), mode.required.end(), isField) &&
         std::all_of(mode.taken.begin(), mode.taken.end(), isField);
}));
static_assert(std::all_of(kSecurityFields.begin(), kSecurityFields.end(),
                          [](const SecurityField& field) {
                            return !field.typedOption.empty() && !field.commandLine.empty() &&
                                   !field.what.empty();
                          }));

// --- Characters ----------------------------------------------------------------------------------

namespace detail {
constexpr bool inRange(char32_t c, char32_t first, char32_t last) noexcept {
  return c >= first && c <= last;
}
// The quotation mark ends a quoted value of the PJL header and the plus sign is the pad of
// password text (its decoder cuts the text there), so no type takes either.
constexpr bool isReserved(char32_t c) noexcept { return c == U'"' || c == U'+'; }
constexpr bool isSurrogate(char32_t c) noexcept { return inRange(c, 0xD800, 0xDFFF); }
constexpr bool isDigit(char32_t c) noexcept { return inRange(c, U'0', U'9'); }
}  // namespace detail

[[nodiscard]] constexpr bool isWideCharacter(char32_t c) noexcept {
  return !detail::isReserved(c) && !detail::isSurrogate(c);
}
[[nodiscard]] constexpr bool isAsciiCharacter(char32_t c) noexcept {
  return detail::inRange(c, 0x20, 0x7E) && !detail::isReserved(c);
}
[[nodiscard]] constexpr bool isNumericCharacter(char32_t c) noexcept { return detail::isDigit(c); }

// True when a field of `type` takes the code point; a value outside the types is kWide.
[[nodiscard]] constexpr bool acceptsCharacter(CharacterType type, char32_t c) noexcept {
  switch (type) {
    case CharacterType::kAscii:
      return isAsciiCharacter(c);
    case CharacterType::kNumeric:
      return isNumericCharacter(c);
    case CharacterType::kWide:
      break;
  }
  return isWideCharacter(c);
}

// --- Width -------------------------------------------------------------------------------------

namespace detail {
struct WidthRule {
  char32_t first;
  char32_t last;
  int width;
};
// Widths that hold whatever the East Asian Width class says, checked in this order.
inline constexpr std::array<WidthRule, 8> kWidthRules{{
    {0x0000, 0x00FF, 1},      // Latin-1, the ambiguous letters and signs included
    {0x20AC, 0x20AC, 1},      // the euro sign
    {0x10000, 0x1FFFF, 1},    // plane 1
    {0x20000, 0x2FFFD, 2},    // plane 2, unassigned code points included
    {0x30000, 0x3FFFD, 2},    // plane 3
    {0xE0100, 0xE01EF, 2},    // variation selectors supplement
    {0xF0000, 0xFFFFD, 2},    // private use, plane 15
    {0x100000, 0x10FFFD, 2},  // private use, plane 16
}};

constexpr bool hasWideClass(char32_t c) noexcept {
  // The first range that ends at or after c; c is in it when it also starts at or before c.
  const auto range =
      std::lower_bound(kEastAsianWideRanges.begin(), kEastAsianWideRanges.end(), c,
                       [](const CodePointRange& r, char32_t value) { return r.last < value; });
  return range != kEastAsianWideRanges.end() && range->first <= c;
}
}  // namespace detail

// The width of one code point: 1 or 2 (see the top of this header).
[[nodiscard]] constexpr int widthOfCodePoint(char32_t c) noexcept {
  for (const detail::WidthRule& rule : detail::kWidthRules) {
    if (detail::inRange(c, rule.first, rule.last)) return rule.width;
  }
  return detail::hasWideClass(c) ? 2 : 1;
}

// The width of a text: the sum over its code points up to the first U+0000 (which ends a field's
// text); 0 for an empty text.
[[nodiscard]] constexpr long widthOfUtf32(std::u32string_view text) noexcept {
  long width = 0;
  for (const char32_t c : text.substr(0, text.find(U'\0'))) width += widthOfCodePoint(c);
  return width;
}

// The same for UTF-8 text; nothing when `text` (all of it) is no well-formed UTF-8
// (contract/utf8.h).
[[nodiscard]] constexpr std::optional<long> widthOfUtf8(std::string_view text) noexcept {
  long width = 0;
  bool ended = false;
  const bool wellFormed = forEachUtf8CodePoint(text, [&](char32_t c) {
    ended = ended || c == U'\0';
    if (!ended) width += widthOfCodePoint(c);
  });
  if (!wellFormed) return std::nullopt;
  return width;
}

// --- Whole values --------------------------------------------------------------------------------

enum class FieldValueCheck {
  kAccepted,
  kNotUtf8,           // the value is no well-formed UTF-8
  kRefusedCharacter,  // a code point the field's type does not take
  kTooWide,           // wider than the field's maximum width
};

// Whether `value` (UTF-8, in NFC) is a text the field can hold: well-formed, every code point
// taken by the field's type, and no wider than its maximum. The first fault in that order is the
// answer. U+0000 counts as a refused character here: it would end the field's text, and no job
// option can hold one. Whether an empty value may stand (the required flag) is the caller's
// question.
[[nodiscard]] constexpr FieldValueCheck checkFieldValue(const SecurityField& field,
                                                        std::string_view value) noexcept {
  bool allTaken = true;
  const bool wellFormed = forEachUtf8CodePoint(value, [&](char32_t c) {
    allTaken = allTaken && c != U'\0' && acceptsCharacter(field.type, c);
  });
  if (!wellFormed) return FieldValueCheck::kNotUtf8;
  if (!allTaken) return FieldValueCheck::kRefusedCharacter;
  if (widthOfUtf8(value).value_or(0) > field.maxWidth) return FieldValueCheck::kTooWide;
  return FieldValueCheck::kAccepted;
}

}  // namespace vezel4::contract
