#include "numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vezel4::filter::detail {
namespace {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// 10^k for the k a float holds exactly (5^10 < 2^24).
constexpr float kPowersOfTen[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F,
                                  1e6F, 1e7F, 1e8F, 1e9F, 1e10F};
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 24;  // integers a float holds exactly
constexpr unsigned kMantissaDigits = 19;                          // digits a uint64 surely holds
constexpr std::uint64_t kDecimalPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// Skips white space and looks at what starts there. `assigned`: a plain number may follow; then
// `digits` is just after its sign.
inline Conversion startNumber(const char*& p, const char* end, const char*& digits) noexcept {
  while (p != end && isSpace(*p)) ++p;
  const char sign = p != end ? *p : '\0';
  const char* q = sign == '+' || sign == '-' ? p + 1 : p;
  // The bytes after the sign, reading as NUL past the end of the text.
  const auto at = [q, end](std::size_t i) {
    return static_cast<std::size_t>(end - q) > i ? q[i] : '\0';
  };
  if (!isDigit(at(0)) && !(at(0) == '.' && isDigit(at(1)))) {
    // Only "inf" and "nan" (any case) start a number otherwise; "newpath", "-x" or "." do not.
    const auto is = [&at](std::size_t i, char lower) { return (at(i) | 0x20) == lower; };
    const bool named =
        (is(0, 'i') && is(1, 'n') && is(2, 'f')) || (is(0, 'n') && is(1, 'a') && is(2, 'n'));
    return named ? Conversion::unsure : Conversion::failed;
  }
  digits = q;
  return Conversion::assigned;
}

// The value of the number text [p, q) by the C library's conversion, which sscanf itself uses, on a
// NUL-terminated copy (the text may go on into the next line); false when it is out of range
// (left to sscanf). Kept out of line, with its buffer, off the short numbers' path.
[[gnu::noinline, gnu::cold]] bool longValue(const char* p, const char* q, float& value) noexcept {
  std::array<char, 1024> text{};
  const auto length = static_cast<std::size_t>(q - p);
  if (length >= text.size()) return false;
  std::memcpy(text.data(), p, length);
  char* stop = nullptr;
  const int saved = errno;
  errno = 0;
  value = std::strtof(text.data(), &stop);
  const bool exact = errno == 0 && stop == text.data() + length;
  errno = saved;
  return exact;
}

// The value of the plain number text [p, q) (sign, then `digits` digits of which the last
// `fraction` follow the point) whose digits make `mantissa`, as strtof rounds it; false when
// it is out of range.
bool plainValue(const char* p, const char* q, std::uint64_t mantissa, unsigned digits,
                unsigned fraction, float& value) noexcept {
  if (digits <= kMantissaDigits && mantissa <= kExactMantissa &&
      fraction < std::size(kPowersOfTen)) {
    // Both operands are exact, so the one rounding of the division is the correct rounding.
    const float magnitude = static_cast<float>(mantissa) / kPowersOfTen[fraction];
    value = *p == '-' ? -magnitude : magnitude;
    return true;
  }
  return longValue(p, q, value);
}

// Eight bytes as one integer, the first in the lowest bits, and back.
std::uint64_t load8(const char* p) noexcept {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, p, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  return bytes;
}

void store8(char* p, std::uint64_t bytes) noexcept {
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  std::memcpy(p, &bytes, sizeof bytes);
}

// How many of the 8 bytes (the first in the lowest bits) are decimal digits before the first
// that is not, looking at no more than `room` of them (8 when all 8 are digits).
unsigned leadingDigits(std::uint64_t bytes, std::size_t room) noexcept {
  constexpr std::uint64_t kHigh = 0x8080808080808080U;
  const std::uint64_t values = bytes ^ 0x3030303030303030U;  // digits become 0 to 9
  // A byte is no digit when its value is 10 or more: its high bit, or the carry of adding 118
  // to its low seven bits (which never reaches the next byte).
  std::uint64_t stops = (values | ((values & ~kHigh) + 0x7676767676767676U)) & kHigh;
  if (room < 8) stops |= kHigh << (8 * room);
  return stops == 0 ? 8 : static_cast<unsigned>(std::countr_zero(stops)) / 8;
}

// The number the first `n` (<= 8) bytes of `bytes`, all digits, write.
std::uint64_t digitsValue(std::uint64_t bytes, unsigned n) noexcept {
  // The digits go to the top bytes with zeros (leading zeros) below them (in two shifts, so that
  // n = 0 leaves nothing), then neighbours combine: pairs, quadruples, all eight.
  const unsigned half = 4 * (8 - n);
  std::uint64_t v = ((bytes & 0x0F0F0F0F0F0F0F0FU) << half) << half;
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFU) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFU) * 42949672960001U) >> 32;
}

// The readers over a NUL-terminated text.
class Cursor {
 public:
  explicit Cursor(const char* text) noexcept : p_(text), end_(text + std::strlen(text)) {}

  void skipSpace() noexcept {
    while (p_ != end_ && isSpace(*p_)) ++p_;
  }
  Conversion number(float& value) noexcept { return readNumber(p_, end_, value); }
  // A word of the format, matched byte by byte.
  bool literal(const char* word) noexcept {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

std::optional<float> scaleBySscanf(const char* text) noexcept {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  if (std::sscanf(text, "%f %f translate %f %f scale", &x, &y, &w, &h) >= 3) return w;
  return std::nullopt;
}

std::optional<Rectangle> strokeBySscanf(const char* text) noexcept {
  Rectangle r;
  if (std::sscanf(text, "%f %f %f %f ESPrs", &r.x, &r.y, &r.w, &r.h) == 4) return r;
  return std::nullopt;
}

// "00" to "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes `hundredths` / 100 with two decimals after a point; may write up to 8 bytes (or the
// text's length, when longer) past `p`.
char* writeFixed2(char* p, std::uint64_t hundredths) noexcept {
  const std::uint64_t whole = hundredths / 100;
  const auto cents = static_cast<std::size_t>(hundredths % 100);
  if (whole < 10000) {
    // Four digits, the point and the cents as one integer (the first byte in the lowest bits),
    // shifted so that the digits that count come first: no branch on the number of digits, and
    // one store.
    const auto pair = [](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(kDigitPairs[2 * i])} |
             std::uint64_t{static_cast<unsigned char>(kDigitPairs[2 * i + 1])} << 8U;
    };
    const std::uint64_t text = pair(whole / 100) | pair(whole % 100) << 16U |
                               std::uint64_t{'.'} << 32U | pair(cents) << 40U;
    const std::size_t digits =
        1 + std::size_t{whole >= 10} + std::size_t{whole >= 100} + std::size_t{whole >= 1000};
    store8(p, text >> (8 * (4 - digits)));
    return p + digits + 3;
  }
  char text[24];
  char* d = std::end(text);
  *--d = kDigitPairs[2 * cents + 1];
  *--d = kDigitPairs[2 * cents];
  *--d = '.';
  std::uint64_t rest = whole;
  do {
    *--d = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  const auto n = static_cast<std::size_t>(std::end(text) - d);
  std::memcpy(p, d, n);
  return p + n;
}

// "%.2f" of the double equal to `v`. v * 100 is exact in a double (24 + 7 bits), and adding and
// taking away 2^52 rounds it to an integer as printf rounds (to nearest, a tie to even). Returns
// the end of the text, or null when v is not finite or |v| * 100 is not below 2^51 (left to the
// fallback).
char* writeHundredths(char* p, float v) noexcept {
  constexpr double kRound = 0x1p52;
  const double scaled = std::fabs(static_cast<double>(v) * 100.0);
  if (!(scaled < 0x1p51)) return nullptr;  // NaN included
  const auto hundredths = static_cast<std::uint64_t>((scaled + kRound) - kRound);
  *p = '-';  // printf keeps the sign of -0 and of what rounds to 0
  return writeFixed2(p + (std::signbit(v) ? 1 : 0), hundredths);
}

constexpr char kStrokeName[] = "ESPrs\r\n";

// The rare values the fast writer leaves (not finite, or too large): printf itself, out of line.
[[gnu::noinline, gnu::cold]] std::size_t writeStrokeByLibrary(std::span<char> out,
                                                              const float (&values)[4]) noexcept {
  const int n = std::snprintf(out.data(), out.size(), "%.2f %.2f %.2f %.2f ESPrs\r\n",
                              static_cast<double>(values[0]), static_cast<double>(values[1]),
                              static_cast<double>(values[2]), static_cast<double>(values[3]));
  return n > 0 ? std::min(static_cast<std::size_t>(n), out.size() - 1) : 0;
}

}  // namespace

Conversion readNumber(const char*& p, const char* end, float& value) noexcept {
  const char* q = nullptr;
  if (const Conversion start = startNumber(p, end, q); start != Conversion::assigned) return start;
  std::uint64_t mantissa = 0;
  unsigned digits = 0;
  unsigned fraction = 0;
  for (; q != end && isDigit(*q); ++q, ++digits)
    mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
  if (q != end && *q == '.') {
    for (++q; q != end && isDigit(*q); ++q, ++digits, ++fraction) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    }
  }
  if (q != end && *q != '\0' && !isSpace(*q)) return Conversion::unsure;
  if (!plainValue(p, q, mantissa, digits, fraction, value))
    return Conversion::unsure;  // out of range
  p = q;
  return Conversion::assigned;
}

Conversion readNumberAhead(const char*& p, const char* end, float& value) noexcept {
  const char* q = nullptr;
  if (const Conversion start = startNumber(p, end, q); start != Conversion::assigned) return start;
  // Eight bytes of digits at a time, without a branch per digit; bytes from `end` on count as
  // the end of the text.
  const auto room = static_cast<std::size_t>(end - q);
  const std::uint64_t wholeBytes = load8(q);
  const unsigned whole = leadingDigits(wholeBytes, room);
  // The fraction is worked out whether there is a point or not, which costs less than a branch
  // that cannot be foreseen; without a point it counts as none.
  const unsigned point = unsigned{whole < room} & unsigned{q[whole] == '.'};
  const std::uint64_t fractionBytes = load8(q + whole + 1);
  const unsigned fraction = leadingDigits(fractionBytes, room - whole - 1) & (0U - point);
  if (whole == 8 || fraction == 8) return readNumber(p, end, value);  // long numbers: step by step
  const char* const stop = q + whole + point + fraction;
  if (stop != end && *stop != '\0' && !isSpace(*stop)) return Conversion::unsure;
  const std::uint64_t mantissa = digitsValue(wholeBytes, whole) * kDecimalPowers[fraction] +
                                 digitsValue(fractionBytes, fraction);
  if (!plainValue(p, stop, mantissa, whole + fraction, fraction, value)) return Conversion::unsure;
  p = stop;
  return Conversion::assigned;
}

bool readShortDecimal(const char* text, std::size_t length, std::size_t point,
                      float& value) noexcept {
  const std::uint64_t bytes = load8(text);
  const auto whole = static_cast<unsigned>(point);
  const auto fraction = static_cast<unsigned>(point < length ? length - point - 1 : 0);
  // The bytes after the point, in shifts that stay below 64 bits even for eight whole digits.
  const std::uint64_t afterPoint = ((bytes >> (4 * whole)) >> (4 * whole)) >> 8U;
  const std::uint64_t mantissa =
      digitsValue(bytes, whole) * kDecimalPowers[fraction] + digitsValue(afterPoint, fraction);
  if (mantissa > kExactMantissa) return false;
  value = static_cast<float>(mantissa) / kPowersOfTen[fraction];
  return true;
}

std::optional<float> readTransformScale(const char* text) noexcept {
  Cursor in{text};
  float values[3] = {};
  for (int i = 0; i < 3; ++i) {
    switch (in.number(values[i])) {
      case Conversion::assigned:
        break;
      case Conversion::failed:
        return std::nullopt;
      case Conversion::unsure:
        return scaleBySscanf(text);
    }
    if (i == 1) {
      in.skipSpace();
      if (!in.literal("translate")) return std::nullopt;
    }
  }
  return values[2];
}

std::optional<Rectangle> readStroke(const char* text) noexcept {
  Cursor in{text};
  Rectangle r;
  for (float* value : {&r.x, &r.y, &r.w, &r.h}) {
    switch (in.number(*value)) {
      case Conversion::assigned:
        break;
      case Conversion::failed:
        return std::nullopt;
      case Conversion::unsure:
        return strokeBySscanf(text);
    }
  }
  return r;
}

Rectangle shrinkBorder(const Rectangle& r, float scale) noexcept {
  const float d = 1.0F / scale;
  return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d};
}

std::size_t writeStroke(std::span<char> out, const Rectangle& r) noexcept {
  const float values[4] = {r.x, r.y, r.w, r.h};
  char* p = out.data();
  for (const float v : values) {
    p = writeHundredths(p, v);
    if (p == nullptr) return writeStrokeByLibrary(out, values);
    *p++ = ' ';
  }
  std::memcpy(p, kStrokeName, sizeof kStrokeName);  // with its NUL
  return static_cast<std::size_t>(p - out.data()) + sizeof kStrokeName - 1;
}

}  // namespace vezel4::filter::detail
