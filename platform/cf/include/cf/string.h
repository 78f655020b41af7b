#pragma once
// Immutable Unicode strings, held as UTF-16 code units.
//
// Lengths and indexes are in UTF-16 units, as the text fields count and place the caret. Text
// comes in and goes out as UTF-8, ASCII, UTF-16 or one of the legacy encodings a PPD's
// LanguageEncoding can name (ISO Latin 1, Windows Latin 1, Mac Roman, Mac Japanese); conversion
// that cannot be done exactly fails and gives nothing, it never substitutes characters.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cf/object.h"

namespace vezel4::cf {

// Text encodings by the platform's numbers.
using CFStringEncoding = std::uint32_t;
inline constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
inline constexpr CFStringEncoding kCFStringEncodingMacJapanese = 1;
inline constexpr CFStringEncoding kCFStringEncodingUnicode = 0x0100;  // UTF-16, host order
inline constexpr CFStringEncoding kCFStringEncodingISOLatin1 = 0x0201;
inline constexpr CFStringEncoding kCFStringEncodingWindowsLatin1 = 0x0500;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16BE = 0x10000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16LE = 0x14000100;

// The encoding that "the system's default encoding" means: Mac Roman.
[[nodiscard]] constexpr CFStringEncoding systemEncoding() noexcept {
  return kCFStringEncodingMacRoman;
}

// True for the encodings above (the ones this library converts).
[[nodiscard]] VEZEL4_PLATFORM_API bool isSupportedEncoding(CFStringEncoding encoding) noexcept;

enum class NormalizationForm { kD, kKD, kC, kKC };

// Comparison options. kCaseInsensitive folds case by Unicode default case folding.
enum CompareOptions : unsigned { kCompareDefault = 0, kCompareCaseInsensitive = 1U << 0 };

// A range of UTF-16 units.
struct CFRange {
  long location = 0;
  long length = 0;
  friend bool operator==(const CFRange&, const CFRange&) = default;
};

class String;
using StringRef = std::shared_ptr<String>;

class VEZEL4_PLATFORM_API String final : public Object {
  struct Private {};

 public:
  static constexpr TypeID kTypeID = TypeID::kString;
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept { return o.typeID() == kTypeID; }

  // From UTF-8; null when `utf8` is not well-formed UTF-8 (no surrogates, nothing above
  // U+10FFFF, no overlong forms). NUL bytes are characters like any other.
  [[nodiscard]] static StringRef createWithUTF8(std::string_view utf8);
  // From UTF-16 code units, taken as they are (unpaired surrogates included).
  [[nodiscard]] static StringRef createWithCharacters(std::u16string_view units);
  // From bytes in `encoding`; null when the encoding is not supported or a byte sequence has no
  // meaning in it (ASCII above 0x7F, broken Shift_JIS). The converters are ICU's: Mac Roman
  // "macos-0_2-10.2", Windows Latin 1 "ibm-5348_P100-1997" (the five bytes Windows leaves
  // unassigned read as the C1 controls of the same value), Mac Japanese the Shift_JIS converter
  // "ibm-943_P15A-2003".
  [[nodiscard]] static StringRef createWithBytes(std::string_view bytes, CFStringEncoding encoding);
  // The NUL-terminated text at `cString` in `encoding`; null for a null pointer or as above.
  [[nodiscard]] static StringRef createWithCString(const char* cString, CFStringEncoding encoding);
  // The empty string (a new object each time; strings are compared by value).
  [[nodiscard]] static StringRef create();
  // An owning reference to a string equal to `string`, for keeping one that was borrowed: the
  // same object when a std::shared_ptr owns it (strings never change, so sharing one is as good
  // as a copy), else a new string with the same characters.
  [[nodiscard]] static StringRef createCopy(const String& string);

  // Formats `format` with `arguments`, as the platform's string formatting does for the
  // conversions this system uses: "%@" and "%s" insert an argument's text (a value's
  // description, "(null)" for a null value), "%d", "%i", "%ld" and "%u" an integer (a number
  // argument gives its int64Value, a string argument its intValue, anything else 0), "%%" a
  // percent sign. Positional forms ("%2$@") pick the
  // argument by number; plain conversions take the next one. A conversion without an argument
  // inserts nothing; an unknown conversion is copied as it stands. The format is data (a
  // localised string), so nothing it holds can read memory that was not passed.
  using FormatArgument = std::variant<const Object*, long long>;
  [[nodiscard]] static StringRef createWithFormat(const String& format,
                                                  std::initializer_list<FormatArgument> arguments);

  explicit String(Private, std::u16string units);
  ~String() override;

  [[nodiscard]] TypeID typeID() const noexcept override { return kTypeID; }
  [[nodiscard]] bool isEqual(const Object& other) const override;
  [[nodiscard]] std::size_t hash() const override;
  [[nodiscard]] std::string description() const override { return utf8(); }

  // Number of UTF-16 units.
  [[nodiscard]] long length() const noexcept { return static_cast<long>(units_.size()); }
  [[nodiscard]] bool empty() const noexcept { return units_.empty(); }
  [[nodiscard]] std::u16string_view characters() const noexcept { return units_; }
  // The unit at `index`; 0 outside 0 … length − 1.
  [[nodiscard]] char16_t characterAtIndex(long index) const noexcept;
  // The units in `range`, clamped to the string.
  [[nodiscard]] StringRef createSubstring(CFRange range) const;

  // UTF-8 text. An unpaired surrogate becomes U+FFFD (the only lossy path of this class; use
  // getCString for an exact conversion).
  [[nodiscard]] std::string utf8() const;
  // The text in `encoding` when every character has an exact form in it and the result,
  // followed by a NUL, fits in `bufferSize` bytes; otherwise nothing. The default size has no
  // limit.
  [[nodiscard]] std::optional<std::string> getCString(
      CFStringEncoding encoding, std::size_t bufferSize = std::string::npos) const;

  // Three-way comparison of UTF-16 units (case folded with kCompareCaseInsensitive).
  [[nodiscard]] std::strong_ordering compare(const String& other,
                                             CompareOptions options = kCompareDefault) const;
  [[nodiscard]] bool hasPrefix(const String& prefix) const noexcept;
  // Equality with UTF-8 text (exact, case-sensitive); false when `utf8` is not valid UTF-8.
  [[nodiscard]] bool equalsUTF8(std::string_view utf8) const;

  // A new string in `form` (ICU's normalizers); null when normalisation fails.
  [[nodiscard]] StringRef createNormalized(NormalizationForm form) const;

  // The platform's intValue: skips leading white space, reads an optional sign and the decimal
  // digits that follow, clamps to the int range; 0 when no digit follows.
  [[nodiscard]] int intValue() const noexcept;

 private:
  std::u16string units_;
};

// Convenience for literals and UTF-8 text known to be valid: an empty string instead of null
// when `utf8` is not valid UTF-8.
[[nodiscard]] VEZEL4_PLATFORM_API StringRef str(std::string_view utf8);

// `string` itself, or a new empty string for null: for string properties that are never null.
[[nodiscard]] VEZEL4_PLATFORM_API StringRef orEmpty(StringRef string);

}  // namespace vezel4::cf
