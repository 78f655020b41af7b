#pragma once
// What the Security page's text fields accept: the edit-field property table, the character
// filters of the four character types, the code-point walk over UTF-16 text, the width count and
// NFC normalisation. The rules themselves are the contract's (contract/security_fields.h), which
// the filter judges job values by too; this is the panel's view of them, over its UTF-16 text.
//
// Unpaired surrogates. Text reaches the fields as UTF-16 and may hold a surrogate without its
// partner (a paste from a broken source). Such a unit is walked as one code point of its own
// value (U+D800 … U+DFFF), counts 1 in width (as a BMP code point without a wide class does),
// and is refused by every filter, so it never reaches a row's value or a stored setting (whose
// encodings need well-formed text).

#include <cstdint>
#include <span>
#include <string_view>

#include "cf/string.h"
#include "contract/security_fields.h"

namespace vezel4::security {

// Character types of the edit-field property table (the contract's CharacterType values).
inline constexpr std::int32_t kEditTextTypeWide =  // WideCharKeyFilter
    static_cast<std::int32_t>(contract::CharacterType::kWide);
inline constexpr std::int32_t kEditTextTypeAscii =  // AsciiKeyFilter
    static_cast<std::int32_t>(contract::CharacterType::kAscii);
// Letters and digits: a type of the panel's property table that no field has.
inline constexpr std::int32_t kEditTextTypeAlphaNumeric = 2;  // AlphaNumericKeyFilter
inline constexpr std::int32_t kEditTextTypeNumeric =          // NumericKeyFilter
    static_cast<std::int32_t>(contract::CharacterType::kNumeric);

// A row of myEditInfTable.
struct EditTextInfo {
  const char* key;        // the settingKey of the field's panel-table row; null ends the table
  std::int32_t type;      // a kEditTextType… value
  std::int32_t maxWidth;  // in width units (CFStringGetEastAsianWidth)
  std::uint8_t password;  // 1: a password field (a secure text field, stored as password text)
  std::uint8_t required;  // 1: the field must not be empty when its feature is on
};

// The eight text fields of the Security page (contract::kSecurityFields), in panel-table order,
// and the end row.
extern const std::span<const EditTextInfo> myEditInfTable;

// Lookups by exact settingKey. A key that is not in the table has type kEditTextTypeWide and
// maximum width 0 (a field set up with it takes no text), and is neither a password nor required.
[[nodiscard]] std::int32_t GetEditTextType(std::string_view settingKey) noexcept;
[[nodiscard]] std::int32_t GetEditTextMaxLength(std::string_view settingKey) noexcept;
[[nodiscard]] bool IsEditTextPassword(std::string_view settingKey) noexcept;
[[nodiscard]] bool IsEditTextRequired(std::string_view settingKey) noexcept;

// The filters: true when the code point may be typed. The quotation mark ends a quoted value of
// the job header and the plus sign is the pad of password text, so neither passes any filter;
// neither does an unpaired surrogate.
// Every code point but U+0022 and U+002B.
[[nodiscard]] bool WideCharKeyFilter(char32_t codePoint) noexcept;
// U+0020 … U+007E but U+0022 and U+002B.
[[nodiscard]] bool AsciiKeyFilter(char32_t codePoint) noexcept;
// 0 … 9, A … Z, a … z.
[[nodiscard]] bool AlphaNumericKeyFilter(char32_t codePoint) noexcept;
// 0 … 9.
[[nodiscard]] bool NumericKeyFilter(char32_t codePoint) noexcept;

// True when `codePoint` passes the filter of the key's type (a type other than the four above is
// taken as kEditTextTypeWide).
[[nodiscard]] bool FilterEditTextInputKey(std::string_view settingKey, char32_t codePoint) noexcept;

// The code point that starts at `index` of `buffer`: a high surrogate followed, within the
// buffer, by a low surrogate gives the supplementary code point; any other unit is its own value.
// *nextIndex (when not null) gets the index of the unit after it. An index outside the buffer
// gives 0 and nextIndex = the buffer's length.
[[nodiscard]] char32_t UCFindComposedCharAtIndex(std::u16string_view buffer, long index,
                                                 long* nextIndex) noexcept;

// A new string of the code points of `buffer` that FilterEditTextInputKey(settingKey, …)
// accepts, in order (possibly empty); null for an empty buffer.
[[nodiscard]] cf::StringRef CheckUniCharString(std::u16string_view buffer,
                                               std::string_view settingKey);

// The width of one code point (contract::widthOfCodePoint): 1 below U+0100; then U+20AC and
// plane 1 count 1, and planes 2 and 3 (to U+2FFFD and U+3FFFD), the variation selectors U+E0100 …
// U+E01EF and the private-use planes (to U+FFFFD and U+10FFFD) count 2; any other code point
// counts 2 when its East Asian Width class in the Unicode 4.1 data is W, F or A, and 1 otherwise
// (so a BMP code point that 4.1 leaves unassigned counts 1).
[[nodiscard]] int eastAsianWidth(char32_t codePoint) noexcept;

// The width of `string` in units: the sum of eastAsianWidth over its code points (a surrogate
// pair counts once), up to the first U+0000. 0 for an empty or null string.
[[nodiscard]] long CFStringGetEastAsianWidth(const cf::String* string) noexcept;

// A new string holding `string` in Unicode Normalization Form C; null for a null string or when
// normalisation fails.
[[nodiscard]] cf::StringRef stringConvertNormalize(const cf::String* string);

}  // namespace vezel4::security
