/*
 * Implements the immutable value objects for numbers, booleans, byte strings, dates and URLs.
 * Static create functions build each object behind a shared pointer, and no method here changes
 * its contents afterwards. Equality first checks the other object's type through as<>, then
 * compares contents, and the hash is taken from those same contents. Numbers and dates share one
 * hash helper for doubles, while the URL code pairs an encoder from file paths with a decoder back
 * to them.
 */
#include "cf/values.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>

namespace vezel4::cf {
namespace {

// Doubles that hold an integer hash like that integer, so that 2 and 2.0 (equal) hash alike.
std::size_t hashDouble(double value) {
  // The range is tested before the cast, because converting a double outside int64 is undefined.
  // The upper bound is exclusive: 2^63 itself does not fit, while -2^63 does. NaN and infinity
  // fail isfinite and take the double hash.
  if (std::isfinite(value) && std::trunc(value) == value && value >= -9.2233720368547758e18 &&
      value < 9.2233720368547758e18) {
    return std::hash<std::int64_t>{}(static_cast<std::int64_t>(value));
  }
  return std::hash<double>{}(value);
}

// Bytes that stay literal in a file URL. "/" is among them so that separators survive; "%" is not,
// so a literal percent sign in a path becomes "%25" and decodes back to itself.
bool isUnreservedPathByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

// Returns -1 for a non-digit, which fileSystemPath uses to tell a real escape from a stray "%".
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kFileScheme = "file://";

}  // namespace

// Number

Number::Number(Private, std::int64_t value) noexcept : isFloat_(false), integer_(value) {}
Number::Number(Private, double value) noexcept : isFloat_(true), real_(value) {}
Number::~Number() = default;

NumberRef Number::createWithInteger(std::int64_t value) {
  return std::make_shared<Number>(Private{}, value);
}
NumberRef Number::createWithDouble(double value) {
  return std::make_shared<Number>(Private{}, value);
}

bool Number::isEqual(const Object& other) const {
  const auto* n = as<Number>(&other);
  if (n == nullptr) return false;
  if (!isFloat_ && !n->isFloat_) return integer_ == n->integer_;
  // A NaN is therefore unequal to everything, itself included.
  if (isFloat_ && n->isFloat_) return real_ == n->real_;
  const Number& whole = isFloat_ ? *n : *this;
  const Number& real = isFloat_ ? *this : *n;
  // Comparing as integers keeps precision: 9007199254740993 differs from 9007199254740992.0,
  // though converting the integer to double would make them match. The last test rejects values
  // that int64Value clamps, such as infinity against the largest int64.
  return std::trunc(real.real_) == real.real_ && real.int64Value() == whole.integer_ &&
         static_cast<double>(whole.integer_) == real.real_;
}

std::size_t Number::hash() const {
  return isFloat_ ? hashDouble(real_) : std::hash<std::int64_t>{}(integer_);
}

std::string Number::description() const {
  if (!isFloat_) return std::to_string(integer_);
  char buffer[32];
  // Seventeen significant digits are enough to read the same double back, so 0.1 prints as
  // 0.10000000000000001 and 2.0 as 2.
  std::snprintf(buffer, sizeof buffer, "%.17g", real_);
  return buffer;
}

// Truncates toward zero (-2.7 gives -2), turns NaN into 0 and clamps the rest. The checks must
// precede the cast, which is undefined for values that do not fit.
std::int64_t Number::int64Value() const noexcept {
  if (!isFloat_) return integer_;
  if (std::isnan(real_)) return 0;
  if (real_ >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (real_ <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(real_);
}

// Clamps a second time after int64Value, so 3e9 gives 2147483647 instead of wrapping.
std::int32_t Number::int32Value() const noexcept {
  const std::int64_t v = int64Value();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

double Number::doubleValue() const noexcept {
  return isFloat_ ? real_ : static_cast<double>(integer_);
}

// Boolean

Boolean::Boolean(Private, bool value) noexcept : value_(value) {}
Boolean::~Boolean() = default;

// Hands out one of two shared objects, built on the first call, so equal booleans made here are
// the same object.
BooleanRef Boolean::create(bool value) {
  static const BooleanRef yes = std::make_shared<Boolean>(Private{}, true);
  static const BooleanRef no = std::make_shared<Boolean>(Private{}, false);
  return value ? yes : no;
}

bool Boolean::isEqual(const Object& other) const {
  const auto* b = as<Boolean>(&other);
  return b != nullptr && b->value_ == value_;
}
std::size_t Boolean::hash() const { return value_ ? 1U : 0U; }
std::string Boolean::description() const { return value_ ? "true" : "false"; }

// Data

Data::Data(Private, std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
Data::~Data() = default;

// Copies the bytes, so the caller's buffer may go away afterwards.
DataRef Data::create(std::span<const std::byte> bytes) {
  return std::make_shared<Data>(Private{}, std::vector<std::byte>(bytes.begin(), bytes.end()));
}
DataRef Data::create(std::string_view bytes) {
  return create(std::as_bytes(std::span{bytes.data(), bytes.size()}));
}

bool Data::isEqual(const Object& other) const {
  const auto* d = as<Data>(&other);
  return d != nullptr && d->bytes_ == bytes_;
}
std::size_t Data::hash() const {
  return std::hash<std::string_view>{}(
      std::string_view{reinterpret_cast<const char*>(bytes_.data()), bytes_.size()});
}
std::string Data::description() const {
  return "<data of " + std::to_string(bytes_.size()) + " bytes>";
}

// Date

Date::Date(Private, double seconds) noexcept : seconds_(seconds) {}
Date::~Date() = default;

DateRef Date::create(double secondsSinceReferenceDate) {
  return std::make_shared<Date>(Private{}, secondsSinceReferenceDate);
}
bool Date::isEqual(const Object& other) const {
  const auto* d = as<Date>(&other);
  return d != nullptr && d->seconds_ == seconds_;
}
// 0.0 and -0.0 compare equal, and both hash as the integer 0.
std::size_t Date::hash() const { return hashDouble(seconds_); }
std::string Date::description() const {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "<date %.3f>", seconds_);
  return buffer;
}

// URL

URL::URL(Private, std::string text) : text_(std::move(text)) {}
URL::~URL() = default;

URLRef URL::createWithFileSystemPath(const String& path, bool isDirectory) {
  const auto bytes = path.getCString(kCFStringEncodingUTF8);
  if (!bytes || bytes->empty() || bytes->find('\0') != std::string::npos) return nullptr;
  std::string absolute = *bytes;
  if (absolute.front() != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return nullptr;
    // When the current directory is the root, it already ends in "/", so no second one is added.
    absolute = std::string{cwd} + (std::string_view{cwd} == "/" ? "" : "/") + absolute;
  }
  if (isDirectory && absolute.back() != '/') absolute.push_back('/');
  std::string text{kFileScheme};
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : absolute) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreservedPathByte(c)) {
      text.push_back(ch);
    } else {
      text.push_back('%');
      // High half first, then low: a space (0x20) becomes "%20".
      text.push_back(kHex[c >> 4U]);
      text.push_back(kHex[c & 0xFU]);
    }
  }
  return std::make_shared<URL>(Private{}, std::move(text));
}

// Checks only the scheme and the characters, then stores the text unchanged. The scheme needs a
// letter first, then letters, digits, "+", "-" or ".": "mailto:x" passes, "1a:x" and ":x" give
// null.
URLRef URL::createWithString(const String& text) {
  const auto ascii = text.getCString(kCFStringEncodingASCII);
  if (!ascii) return nullptr;
  const std::size_t colon = ascii->find(':');
  if (colon == 0 || colon == std::string::npos) return nullptr;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>((*ascii)[i]);
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool ok =
        alpha || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return nullptr;
  }
  for (const char c : *ascii) {
    if (static_cast<unsigned char>(c) <= 0x20U || c == 0x7F) return nullptr;
  }
  return std::make_shared<URL>(Private{}, *ascii);
}

bool URL::isEqual(const Object& other) const {
  const auto* u = as<URL>(&other);
  return u != nullptr && u->text_ == text_;
}
std::size_t URL::hash() const { return std::hash<std::string>{}(text_); }

bool URL::isFileURL() const noexcept { return text_.starts_with(kFileScheme); }

std::optional<std::string> URL::fileSystemPath() const {
  if (!isFileURL()) return std::nullopt;
  std::string_view rest = std::string_view{text_}.substr(kFileScheme.size());
  // Removes nine of the ten matched characters, leaving the "/" that starts the path.
  if (rest.starts_with("localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with('/')) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // The bound keeps both digits inside the text; an incomplete or non-hex escape, as in "/a%2",
    // is copied literally.
    if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
        hexValue(rest[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2])));
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  // Tested after decoding, since "%00" only becomes a NUL there.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // The size test keeps the root path "/" from becoming empty.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace vezel4::cf
