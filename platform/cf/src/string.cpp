/*
 * Implements strings held as UTF-16 code units, and the conversions between those units and byte
 * encodings. decode() and encode() pick a plain loop, ICU's UTF-8 functions or an ICU converter by
 * encoding; input without an exact mapping gives nothing, which the factories pass on as null.
 * Units themselves are not checked: createWithCharacters() and the UTF-16 decoder admit unpaired
 * surrogates, which utf8() replaces and getCString() refuses for UTF-8. Equality, hashing,
 * indexing and substrings work on units, not on whole characters.
 */
#include "cf/string.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "cf/values.h"

namespace vezel4::cf {
namespace {

// ICU converters for the legacy encodings, by their canonical ICU names (no alias lookup, so the
// choice cannot drift with ICU's alias table).
const char* icuConverterName(CFStringEncoding encoding) noexcept {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
      return "macos-0_2-10.2";
    case kCFStringEncodingWindowsLatin1:
      return "ibm-5348_P100-1997";
    case kCFStringEncodingMacJapanese:
      return "ibm-943_P15A-2003";
    default:
      return nullptr;
  }
}

struct ConverterCloser {
  void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first byte sequence or character without an exact mapping.
Converter openStrictConverter(const char* name) {
  // ICU's default callbacks put in substitute characters; the stop callbacks turn those cases into
  // an error status. ICU calls do nothing once status holds a failure, so one check covers both
  // settings.
  UErrorCode status = U_ZERO_ERROR;
  Converter converter{ucnv_open(name, &status)};
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

std::optional<std::u16string> decodeUTF8(std::string_view bytes) {
  if (bytes.empty()) return std::u16string{};
  // ICU counts in int32_t, so longer input is refused before the casts below could cut its size.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  std::u16string out(bytes.size(), u'\0');  // UTF-16 never needs more units than UTF-8 bytes
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, bytes.data(),
                static_cast<int32_t>(bytes.size()), &status);
  // Pure ASCII fills the buffer to its last unit and leaves no room for a terminating NUL. ICU
  // reports that as a warning, which U_FAILURE does not count.
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// Joins byte pairs into units: 0x20 0xAC is U+20AC in big-endian order. An odd byte count gives
// nothing. A byte order mark is kept as an ordinary unit and does not change the order.
std::optional<std::u16string> decodeUTF16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8U) | b : (b << 8U) | a));
  }
  return out;
}

std::optional<std::u16string> decodeWithICU(std::string_view bytes, const char* name) {
  if (bytes.empty()) return std::u16string{};
  // The output buffer has two units per byte, so half of INT32_MAX is the longest input whose
  // buffer size still fits int32_t.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX / 2)) return std::nullopt;
  const Converter converter = openStrictConverter(name);
  if (converter == nullptr) return std::nullopt;
  std::u16string out(bytes.size() * 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                    static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::u16string> decode(std::string_view bytes, CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      return decodeUTF8(bytes);
    case kCFStringEncodingASCII: {
      std::u16string out;
      out.reserve(bytes.size());
      for (const char c : bytes) {
        if (static_cast<unsigned char>(c) > 0x7FU) return std::nullopt;
        out.push_back(static_cast<char16_t>(c));
      }
      return out;
    }
    case kCFStringEncodingISOLatin1: {
      std::u16string out;
      out.reserve(bytes.size());
      // Latin-1 bytes equal their code points. The step through unsigned char matters where char
      // is signed: 0xE9 would otherwise become 0xFFE9.
      for (const char c : bytes)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
      return out;
    }
    case kCFStringEncodingUTF16BE:
      return decodeUTF16(bytes, true);
    case kCFStringEncodingUTF16LE:
      return decodeUTF16(bytes, false);
    case kCFStringEncodingUnicode:
      return decodeUTF16(bytes, std::endian::native == std::endian::big);
    default:
      if (const char* name = icuConverterName(encoding)) return decodeWithICU(bytes, name);
      return std::nullopt;
  }
}

// Three bytes per unit are enough: a single unit takes at most 3, and a surrogate pair takes 4 for
// its two units. An unpaired surrogate becomes U+FFFD, also 3 bytes, when substitute is set;
// otherwise it makes the conversion fail.
std::optional<std::string> encodeUTF8(std::u16string_view units, bool substitute) {
  if (units.empty()) return std::string{};
  std::string out(units.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  if (substitute) {
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, units.data(),
                       static_cast<int32_t>(units.size()), 0xFFFD, nullptr, &status);
  } else {
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, units.data(),
                static_cast<int32_t>(units.size()), &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> encodeWithICU(std::u16string_view units, const char* name) {
  if (units.empty()) return std::string{};
  const Converter converter = openStrictConverter(name);
  if (converter == nullptr) return std::nullopt;
  std::string out(units.size() * 4 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                      static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> encode(std::u16string_view units, CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      return encodeUTF8(units, false);
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1: {
      // Both encodings map a unit to the byte of the same value, so one unit above the limit
      // refuses the whole string.
      const char16_t limit = encoding == kCFStringEncodingASCII ? 0x7F : 0xFF;
      std::string out;
      out.reserve(units.size());
      for (const char16_t u : units) {
        if (u > limit) return std::nullopt;
        out.push_back(static_cast<char>(u));
      }
      return out;
    }
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUnicode: {
      const bool big =
          encoding == kCFStringEncodingUTF16BE ||
          (encoding == kCFStringEncodingUnicode && std::endian::native == std::endian::big);
      std::string out;
      out.reserve(units.size() * 2);
      for (const char16_t u : units) {
        const auto high = static_cast<char>(u >> 8U);
        const auto low = static_cast<char>(u & 0xFFU);
        out.push_back(big ? high : low);
        out.push_back(big ? low : high);
      }
      return out;
    }
    default:
      if (const char* name = icuConverterName(encoding)) return encodeWithICU(units, name);
      return std::nullopt;
  }
}

bool isBlank(char16_t unit) noexcept { return u_isUWhiteSpace(unit) != 0; }

// Appends the text of one "%…" conversion argument.
void appendArgument(std::u16string& out, const String::FormatArgument& argument, char kind) {
  const bool integer = kind == 'd' || kind == 'i' || kind == 'u';
  if (const auto* number = std::get_if<long long>(&argument)) {
    const std::string text = std::to_string(*number);
    out.append(text.begin(), text.end());
    return;
  }
  const Object* object = std::get<const Object*>(argument);
  // An object under an integer letter is converted: a Number through int64Value(), a String
  // through intValue(), another type to 0. So 3.9 prints as 3 and "12 km" as 12.
  if (integer) {
    long long value = 0;
    if (const auto* n = as<Number>(object)) {
      value = n->int64Value();
    } else if (const auto* s = as<String>(object)) {
      value = s->intValue();
    }
    const std::string text = std::to_string(value);
    out.append(text.begin(), text.end());
    return;
  }
  if (object == nullptr) {
    out.append(u"(null)");
    return;
  }
  if (const auto* s = as<String>(object)) {
    out.append(s->characters());
    return;
  }
  const std::string text = object->description();
  if (const auto units = decodeUTF8(text)) out.append(*units);
}

}  // namespace

// Must list the same encodings that decode() and encode() handle, including those known to
// icuConverterName(); a new encoding has to be added in all of these places.
bool isSupportedEncoding(CFStringEncoding encoding) noexcept {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingMacJapanese:
    case kCFStringEncodingUnicode:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1:
    case kCFStringEncodingASCII:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
      return true;
    default:
      return false;
  }
}

String::String(Private, std::u16string units) : units_(std::move(units)) {}
String::~String() = default;

StringRef String::createWithUTF8(std::string_view utf8) {
  auto units = decodeUTF8(utf8);
  if (!units) return nullptr;
  return std::make_shared<String>(Private{}, std::move(*units));
}

StringRef String::createWithCharacters(std::u16string_view units) {
  return std::make_shared<String>(Private{}, std::u16string{units});
}

StringRef String::createWithBytes(std::string_view bytes, CFStringEncoding encoding) {
  auto units = decode(bytes, encoding);
  if (!units) return nullptr;
  return std::make_shared<String>(Private{}, std::move(*units));
}

// The bytes end at the first zero byte, so text in an encoding that uses zero bytes inside
// characters, such as UTF-16, needs createWithBytes().
StringRef String::createWithCString(const char* cString, CFStringEncoding encoding) {
  if (cString == nullptr) return nullptr;
  return createWithBytes(std::string_view{cString}, encoding);
}

StringRef String::create() { return std::make_shared<String>(Private{}, std::u16string{}); }

// Hands back the same object when share() yields an owner for it, and copies the units otherwise.
StringRef String::createCopy(const String& string) {
  auto shared = share(const_cast<String*>(&string));
  return shared != nullptr ? shared : createWithCharacters(string.characters());
}

// Expands "%@", "%s", "%d", "%i" and "%u"; "%%" gives one percent sign. With the arguments A and
// B, "%2$@ %1$@" gives "B A". Other conversions are copied as they stand and use up no argument. A
// conversion whose argument is not there writes nothing.
StringRef String::createWithFormat(const String& format,
                                   std::initializer_list<FormatArgument> arguments) {
  const std::u16string_view f = format.characters();
  const auto* const args = arguments.begin();
  const std::size_t count = arguments.size();
  std::size_t next = 0;
  std::u16string out;
  out.reserve(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != u'%') {
      out.push_back(f[i]);
      continue;
    }
    const std::size_t start = i;
    std::size_t j = i + 1;
    if (j < f.size() && f[j] == u'%') {
      out.push_back(u'%');
      i = j;
      continue;
    }
    // Optional "N$" position.
    std::size_t position = 0;
    std::size_t k = j;
    // The bound keeps a long run of digits from overflowing. In "%12345$@" reading stops after
    // 1234, the next unit is "5" and not "$", and so it is no position.
    while (k < f.size() && f[k] >= u'0' && f[k] <= u'9' && position < 1000) {
      position = position * 10 + static_cast<std::size_t>(f[k] - u'0');
      ++k;
    }
    // Without the "$", j still stands on the first digit. So "%5d" fails the kind test at "5":
    // "%5" is copied below and "d" follows as plain text in the next round.
    const bool positional = k > j && k < f.size() && f[k] == u'$' && position > 0;
    if (positional) j = k + 1;
    // Optional "l" or "ll" length modifier.
    while (j < f.size() && f[j] == u'l') ++j;
    const char16_t kind = j < f.size() ? f[j] : u'\0';
    if (kind != u'@' && kind != u's' && kind != u'd' && kind != u'i' && kind != u'u') {
      out.append(f.substr(start, (j < f.size() ? j + 1 : j) - start));
      // i is left on the last unit used, since the loop adds one.
      i = j < f.size() ? j : f.size() - 1;
      continue;
    }
    // Positions count from 1. A positional conversion does not advance next, so in "%2$@ %@" the
    // second one takes the first argument.
    const std::size_t index = positional ? position - 1 : next++;
    if (index < count) appendArgument(out, args[index], static_cast<char>(kind));
    i = j;
  }
  return std::make_shared<String>(Private{}, std::move(out));
}

// Compares units without normalizing: U+00E9 and "e" followed by U+0301 differ until both go
// through createNormalized(). hash() reads the same units, so equal strings hash alike.
bool String::isEqual(const Object& other) const {
  const auto* s = as<String>(&other);
  return s != nullptr && s->units_ == units_;
}

std::size_t String::hash() const { return std::hash<std::u16string_view>{}(units_); }

// Out of range gives 0, which cannot be told from a NUL held in the string.
char16_t String::characterAtIndex(long index) const noexcept {
  if (index < 0 || index >= length()) return 0;
  return units_[static_cast<std::size_t>(index)];
}

// Cuts the range to the string instead of failing. Of 5 units, {3, 10} gives start 3 and end 5,
// {-2, 4} gives 0 and 2, and {9, 1} gives an empty string. A cut may split a surrogate pair.
StringRef String::createSubstring(CFRange range) const {
  const long start = std::clamp(range.location, 0L, length());
  const long end = std::clamp(range.location + std::max(range.length, 0L), start, length());
  return createWithCharacters(std::u16string_view{units_}.substr(
      static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::string String::utf8() const { return encodeUTF8(units_, true).value_or(std::string{}); }

std::optional<std::string> String::getCString(CFStringEncoding encoding,
                                              std::size_t bufferSize) const {
  auto bytes = encode(units_, encoding);
  if (!bytes) return std::nullopt;
  // bufferSize must leave a byte for a terminating NUL, so "abc" needs 4. The value npos means no
  // limit.
  if (bufferSize != std::string::npos && bytes->size() + 1 > bufferSize) return std::nullopt;
  return bytes;
}

// Orders by code unit, without regard to language. Without folding "a" sorts after "B", as 0x61 is
// above 0x42; with folding it sorts before.
std::strong_ordering String::compare(const String& other, CompareOptions options) const {
  int result = 0;
  if ((options & kCompareCaseInsensitive) != 0) {
    UErrorCode status = U_ZERO_ERROR;
    result =
        u_strCaseCompare(units_.data(), static_cast<int32_t>(units_.size()), other.units_.data(),
                         static_cast<int32_t>(other.units_.size()), U_FOLD_CASE_DEFAULT, &status);
  } else {
    result = units_.compare(other.units_);
  }
  if (result < 0) return std::strong_ordering::less;
  if (result > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

bool String::hasPrefix(const String& prefix) const noexcept {
  return std::u16string_view{units_}.starts_with(prefix.units_);
}

bool String::equalsUTF8(std::string_view utf8) const {
  // Invalid UTF-8 equals no string, not even an empty one.
  const auto units = decodeUTF8(utf8);
  return units && *units == units_;
}

StringRef String::createNormalized(NormalizationForm form) const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = nullptr;
  switch (form) {
    case NormalizationForm::kC:
      normalizer = icu::Normalizer2::getNFCInstance(status);
      break;
    case NormalizationForm::kD:
      normalizer = icu::Normalizer2::getNFDInstance(status);
      break;
    case NormalizationForm::kKC:
      normalizer = icu::Normalizer2::getNFKCInstance(status);
      break;
    case NormalizationForm::kKD:
      normalizer = icu::Normalizer2::getNFKDInstance(status);
      break;
  }
  if (U_FAILURE(status) || normalizer == nullptr) return nullptr;
  // Refers to units_ without copying them; false says that they need not end in NUL. The result is
  // copied into a new String before it goes out of scope.
  const icu::UnicodeString source(false, units_.data(), static_cast<int32_t>(units_.size()));
  const icu::UnicodeString result = normalizer->normalize(source, status);
  if (U_FAILURE(status)) return nullptr;
  return createWithCharacters(
      std::u16string_view{result.getBuffer(), static_cast<std::size_t>(result.length())});
}

// Skips leading white space, takes one optional sign and reads decimal digits up to the first
// other unit. No digits give 0, and values outside the int range are clamped to its ends.
int String::intValue() const noexcept {
  std::size_t i = 0;
  while (i < units_.size() && isBlank(units_[i])) ++i;
  bool negative = false;
  if (i < units_.size() && (units_[i] == u'+' || units_[i] == u'-')) {
    negative = units_[i] == u'-';
    ++i;
  }
  long long value = 0;
  for (; i < units_.size() && units_[i] >= u'0' && units_[i] <= u'9'; ++i) {
    // Further digits are skipped once value is above 2147483648, which keeps long long from
    // overflowing while value stays out of range for the clamp. So 99999999999 stops at 9999999999
    // and gives INT_MAX.
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (units_[i] - u'0');
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Invalid UTF-8 gives the empty string here, where createWithUTF8() gives null, so callers need no
// null test.
StringRef str(std::string_view utf8) { return orEmpty(String::createWithUTF8(utf8)); }

StringRef orEmpty(StringRef string) {
  return string != nullptr ? std::move(string) : String::create();
}

}  // namespace vezel4::cf
