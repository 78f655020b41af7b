/*
 * Decides what each text setting accepts and how much room its text takes. A setting key leads to
 * one table row, whose type picks the character filter and whose width caps the text. Filtering
 * and measuring both walk UTF-16 text through the same decoder, so a surrogate pair is judged and
 * counted as one character. Nothing here keeps state: the tables are constant and each function
 * works from its arguments alone.
 */
#include "security/edit_text.h"

#include <algorithm>
#include <array>
#include <string>

#include "east_asian_width_table.h"

namespace vezel4::security {
namespace {

// The third column counts display columns, not characters: 30 for boxFileName admits 30 narrow
// characters or 15 double-width ones. The row with the null key ends the search, so new rows go
// above it and the array size grows with them.
constexpr std::array<EditTextInfo, 9> kEditInfRows{{
    {"local.orvane.printers.vezel4.secureName", kEditTextTypeAscii, 16, 0, 1},
    {"local.orvane.printers.vezel4.secureKey", kEditTextTypeAscii, 8, 1, 0},
    {"local.orvane.printers.vezel4.boxFileName", kEditTextTypeWide, 30, 0, 0},
    {"local.orvane.printers.vezel4.boxNumber", kEditTextTypeNumeric, 9, 0, 1},
    {"local.orvane.printers.vezel4.userName", kEditTextTypeWide, 64, 0, 1},
    {"local.orvane.printers.vezel4.userKey", kEditTextTypeAscii, 64, 1, 0},
    {"local.orvane.printers.vezel4.sectionName", kEditTextTypeAscii, 8, 0, 0},
    {"local.orvane.printers.vezel4.sectionKey", kEditTextTypeAscii, 8, 1, 0},
    {nullptr, 0, 0, 0, 0},
}};

// The row of `settingKey`, or null.
const EditTextInfo* findEditTextInfo(std::string_view settingKey) noexcept {
  for (const EditTextInfo& row : myEditInfTable) {
    // The test comes before the comparison because a string_view cannot be compared with a null
    // character pointer.
    if (row.key == nullptr) break;
    if (settingKey == row.key) return &row;
  }
  return nullptr;
}

constexpr bool isSurrogate(char32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr bool isHighSurrogate(char32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool inRange(char32_t c, char32_t first, char32_t last) noexcept {
  return c >= first && c <= last;
}

// The quotation mark and the plus sign pass no filter (see the header).
constexpr bool isReserved(char32_t c) noexcept { return c == U'"' || c == U'+'; }
constexpr bool isDigit(char32_t c) noexcept { return inRange(c, U'0', U'9'); }

// Widths that hold whatever the East Asian Width class says, checked in this order.
struct WidthRule {
  char32_t first;
  char32_t last;
  int width;
};
// A match here settles the width before the class table is consulted, so U+1F600 counts as 1
// through the plane 1 rule whatever its class. The ranges do not overlap, which keeps the result
// independent of their order.
constexpr std::array<WidthRule, 8> kWidthRules{{
    {0x0000, 0x00FF, 1},      // Latin-1, the ambiguous letters and signs included
    {0x20AC, 0x20AC, 1},      // the euro sign
    {0x10000, 0x1FFFF, 1},    // plane 1
    {0x20000, 0x2FFFD, 2},    // plane 2, unassigned code points included
    {0x30000, 0x3FFFD, 2},    // plane 3
    {0xE0100, 0xE01EF, 2},    // variation selectors supplement
    {0xF0000, 0xFFFFD, 2},    // private use, plane 15
    {0x100000, 0x10FFFD, 2},  // private use, plane 16
}};

// The binary search relies on ranges that are sorted and do not overlap. A character beyond the
// last range finds no candidate and is not wide.
bool hasWideClass(char32_t c) noexcept {
  const std::span<const CodePointRange> ranges = eastAsianWideRanges();
  // The first range that ends at or after c; c is in it when it also starts at or before c.
  const auto range =
      std::lower_bound(ranges.begin(), ranges.end(), c,
                       [](const CodePointRange& r, char32_t value) { return r.last < value; });
  return range != ranges.end() && range->first <= c;
}

}  // namespace

constinit const std::span<const EditTextInfo> myEditInfTable{kEditInfRows};

std::int32_t GetEditTextType(std::string_view settingKey) noexcept {
  const EditTextInfo* row = findEditTextInfo(settingKey);
  return row != nullptr ? row->type : kEditTextTypeWide;
}

// A key without a row gets a limit of 0 although its type falls back to wide, so a new text
// setting needs a row before it can have a usable limit.
std::int32_t GetEditTextMaxLength(std::string_view settingKey) noexcept {
  const EditTextInfo* row = findEditTextInfo(settingKey);
  return row != nullptr ? row->maxWidth : 0;
}

bool IsEditTextPassword(std::string_view settingKey) noexcept {
  const EditTextInfo* row = findEditTextInfo(settingKey);
  return row != nullptr && row->password == 1;
}

bool IsEditTextRequired(std::string_view settingKey) noexcept {
  const EditTextInfo* row = findEditTextInfo(settingKey);
  return row != nullptr && row->required == 1;
}

// The decoder returns an unpaired surrogate as its own value, which is refused here. A proper pair
// arrives already joined, as 0x10000 or above, and passes.
bool WideCharKeyFilter(char32_t codePoint) noexcept {
  return !isReserved(codePoint) && !isSurrogate(codePoint);
}

bool AsciiKeyFilter(char32_t codePoint) noexcept {
  return inRange(codePoint, 0x20, 0x7E) && !isReserved(codePoint);
}

bool AlphaNumericKeyFilter(char32_t codePoint) noexcept {
  return isDigit(codePoint) || inRange(codePoint, U'A', U'Z') || inRange(codePoint, U'a', U'z');
}

bool NumericKeyFilter(char32_t codePoint) noexcept { return isDigit(codePoint); }

// The default branch serves the wide type and also keys without a row, since GetEditTextType
// reports those as wide.
bool FilterEditTextInputKey(std::string_view settingKey, char32_t codePoint) noexcept {
  switch (GetEditTextType(settingKey)) {
    case kEditTextTypeAscii:
      return AsciiKeyFilter(codePoint);
    case kEditTextTypeAlphaNumeric:
      return AlphaNumericKeyFilter(codePoint);
    case kEditTextTypeNumeric:
      return NumericKeyFilter(codePoint);
    default:
      return WideCharKeyFilter(codePoint);
  }
}

// For an index inside the buffer the next index is at least one higher, so the loops below end. A
// result of 0 can mean an index out of range or a real U+0000.
char32_t UCFindComposedCharAtIndex(std::u16string_view buffer, long index,
                                   long* nextIndex) noexcept {
  const long length = static_cast<long>(buffer.size());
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
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
      // high surrogate without its low half skips this step and is returned alone, leaving the
      // following unit to be decoded by itself.
      codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      ++next;
    }
  }
  if (nextIndex != nullptr) *nextIndex = next;
  return codePoint;
}

// Null comes back only for an empty buffer. If every character is refused the result is an empty
// string, so callers must tell the two apart. For boxNumber, "1a2" becomes "12".
cf::StringRef CheckUniCharString(std::u16string_view buffer, std::string_view settingKey) {
  if (buffer.empty()) return nullptr;
  std::u16string kept;
  kept.reserve(buffer.size());
  const long length = static_cast<long>(buffer.size());
  for (long index = 0; index < length;) {
    const long start = index;
    const char32_t codePoint = UCFindComposedCharAtIndex(buffer, start, &index);
    if (FilterEditTextInputKey(settingKey, codePoint)) {
      // The original units from start to the new index are copied, so an accepted pair stays whole
      // without being encoded again.
      kept.append(
          buffer.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(index - start)));
    }
  }
  return cf::String::createWithCharacters(kept);
}

int eastAsianWidth(char32_t codePoint) noexcept {
  for (const WidthRule& rule : kWidthRules) {
    if (inRange(codePoint, rule.first, rule.last)) return rule.width;
  }
  return hasWideClass(codePoint) ? 2 : 1;
}

// Adds up columns, not units: "AB" followed by U+20000 is four units and 1 + 1 + 2 = 4 columns,
// while "AB" followed by U+1F600 is also four units but 3 columns.
long CFStringGetEastAsianWidth(const cf::String* string) noexcept {
  if (string == nullptr) return 0;
  const std::u16string_view units = string->characters();
  const long length = static_cast<long>(units.size());
  long width = 0;
  for (long index = 0; index < length;) {
    const char32_t codePoint = UCFindComposedCharAtIndex(units, index, &index);
    // Counting ends at U+0000, so a caller that needs the whole text measured has to take such
    // units out first.
    if (codePoint == 0) break;
    width += eastAsianWidth(codePoint);
  }
  return width;
}

// Form C joins a letter and its combining accent where a composed character exists, so the pair is
// then filtered and measured as one code point.
cf::StringRef stringConvertNormalize(const cf::String* string) {
  return string != nullptr ? string->createNormalized(cf::NormalizationForm::kC) : nullptr;
}

}  // namespace vezel4::security
