/*
 * Answers, for a setting key, what its text field may hold, and filters and measures UTF-16 text
 * by those answers. The per-key getters look the key up among the contract's fields, and
 * FilterEditTextInputKey turns the type found into a verdict on one code point. CheckUniCharString
 * and CFStringGetEastAsianWidth both step through text with UCFindComposedCharAtIndex, so
 * filtering and measuring agree on where a character ends. The calls share no state that changes,
 * only constant tables.
 */
#include "security/edit_text.h"

#include <array>
#include <string>

namespace vezel4::security {
namespace {

// The contract's fields as rows of the panel's table, and the end row.
constexpr auto kEditInfRows = [] {
  std::array<EditTextInfo, contract::kSecurityFields.size() + 1> rows{};
  for (std::size_t i = 0; i < contract::kSecurityFields.size(); ++i) {
    const contract::SecurityField& field = contract::kSecurityFields[i];
    rows[i] = {field.key, static_cast<std::int32_t>(field.type), field.maxWidth,
               static_cast<std::uint8_t>(field.password ? 1 : 0),
               static_cast<std::uint8_t>(field.required ? 1 : 0)};
  }
  // The loop above stops one short of this row. Its null key sets it apart from the field rows, so
  // a reader can stop there without knowing the size.
  rows.back() = {nullptr, 0, 0, 0, 0};
  return rows;
}();

constexpr bool isHighSurrogate(char32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// The span points at an array with static storage and is set at compile time, so other static
// initialisers may read it. Its size counts the end row too.
constinit const std::span<const EditTextInfo> myEditInfTable{kEditInfRows};

std::int32_t GetEditTextType(std::string_view settingKey) noexcept {
  const contract::SecurityField* field = contract::findSecurityField(settingKey);
  return field != nullptr ? static_cast<std::int32_t>(field->type) : kEditTextTypeWide;
}

// A key outside the contract gets width 0 here although GetEditTextType calls it wide, so a field
// with such a key takes no text.
std::int32_t GetEditTextMaxLength(std::string_view settingKey) noexcept {
  const contract::SecurityField* field = contract::findSecurityField(settingKey);
  return field != nullptr ? field->maxWidth : 0;
}

bool IsEditTextPassword(std::string_view settingKey) noexcept {
  const contract::SecurityField* field = contract::findSecurityField(settingKey);
  return field != nullptr && field->password;
}

bool IsEditTextRequired(std::string_view settingKey) noexcept {
  const contract::SecurityField* field = contract::findSecurityField(settingKey);
  return field != nullptr && field->required;
}

bool WideCharKeyFilter(char32_t codePoint) noexcept { return contract::isWideCharacter(codePoint); }

bool AsciiKeyFilter(char32_t codePoint) noexcept { return contract::isAsciiCharacter(codePoint); }

bool AlphaNumericKeyFilter(char32_t codePoint) noexcept {
  return (codePoint >= U'0' && codePoint <= U'9') || (codePoint >= U'A' && codePoint <= U'Z') ||
         (codePoint >= U'a' && codePoint <= U'z');
}

bool NumericKeyFilter(char32_t codePoint) noexcept {
  return contract::isNumericCharacter(codePoint);
}

bool FilterEditTextInputKey(std::string_view settingKey, char32_t codePoint) noexcept {
  const std::int32_t type = GetEditTextType(settingKey);
  // Decided before the cast below, so acceptsCharacter is asked about the other types only.
  if (type == kEditTextTypeAlphaNumeric) return AlphaNumericKeyFilter(codePoint);
  return contract::acceptsCharacter(static_cast<contract::CharacterType>(type), codePoint);
}

char32_t UCFindComposedCharAtIndex(std::u16string_view buffer, long index,
                                   long* nextIndex) noexcept {
  const long length = static_cast<long>(buffer.size());
  // An index outside the buffer moves nextIndex to the end, so a loop that steps by it stops.
  if (index < 0 || index >= length) {
    if (nextIndex != nullptr) *nextIndex = length;
    return 0;
  }
  const char32_t unit = buffer[static_cast<std::size_t>(index)];
  long next = index + 1;
  char32_t codePoint = unit;
  // The low surrogate is read only when the buffer holds it.
  if (isHighSurrogate(unit) && next < length) {
    const char32_t low = buffer[static_cast<std::size_t>(next)];
    if (isLowSurrogate(low)) {
      // Each half carries ten bits: D840 DC0B gives 0x10000 + (0x40 << 10) + 0x0B = U+2000B. An
      // unpaired half skips this, comes back as its own value and advances by one unit.
      codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      ++next;
    }
  }
  if (nextIndex != nullptr) *nextIndex = next;
  return codePoint;
}

cf::StringRef CheckUniCharString(std::u16string_view buffer, std::string_view settingKey) {
  if (buffer.empty()) return nullptr;
  std::u16string kept;
  kept.reserve(buffer.size());
  const long length = static_cast<long>(buffer.size());
  for (long index = 0; index < length;) {
    const long start = index;
    const char32_t codePoint = UCFindComposedCharAtIndex(buffer, start, &index);
    if (FilterEditTextInputKey(settingKey, codePoint)) {
      // Copies the original units from start to index, so a surrogate pair is kept or dropped
      // whole. In a numeric field "12a4" becomes "124".
      kept.append(
          buffer.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(index - start)));
    }
  }
  return cf::String::createWithCharacters(kept);
}

int eastAsianWidth(char32_t codePoint) noexcept { return contract::widthOfCodePoint(codePoint); }

long CFStringGetEastAsianWidth(const cf::String* string) noexcept {
  if (string == nullptr) return 0;
  const std::u16string_view units = string->characters();
  const long length = static_cast<long>(units.size());
  long width = 0;
  for (long index = 0; index < length;) {
    const char32_t codePoint = UCFindComposedCharAtIndex(units, index, &index);
    if (codePoint == 0) break;
    width += eastAsianWidth(codePoint);
  }
  return width;
}

// Composition can change the length either way: e with U+0301 shrinks to the one unit U+00E9,
// while U+0958 grows to two, so a width or caret taken before this call may no longer fit.
cf::StringRef stringConvertNormalize(const cf::String* string) {
  return string != nullptr ? string->createNormalized(cf::NormalizationForm::kC) : nullptr;
}

}  // namespace vezel4::security
