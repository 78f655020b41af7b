#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vezel4::filter::detail {
namespace {

// What one "%f" conversion does with the text at the cursor.
enum class Conversion {
  assigned,  // a plain number was read and assigned
  failed,    // sscanf would stop here without assigning (no number can start here)
  unsure,    // anything else: only sscanf itself can tell
};

constexpr bool isSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

class Cursor {
 public:
  explicit Cursor(const char* text) noexcept : p_(text) {}

  // A blank in the format, and what "%f" does first: any amount of white space.
  void skipSpace() noexcept {
    while (isSpace(*p_)) ++p_;
  }

  // "%f" on a number of the form [+-]digits[.digits] or [+-].digits followed by white space or
  // the end of the text.
  Conversion number(float& value) noexcept {
    skipSpace();
    const char c = *p_;
    const bool mayStart = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'i' || c == 'I' ||
                          c == 'n' || c == 'N';
    if (!mayStart) return Conversion::failed;
    const char* start = c == '+' ? p_ + 1 : p_;
    const char* q = start + (*start == '-' ? 1 : 0);
    std::size_t digits = 0;
    while (*q >= '0' && *q <= '9') ++q, ++digits;
    if (*q == '.') {
      ++q;
      while (*q >= '0' && *q <= '9') ++q, ++digits;
    }
    if (digits == 0 || (*q != '\0' && !isSpace(*q))) return Conversion::unsure;
    const auto [end, error] = std::from_chars(start, q, value, std::chars_format::fixed);
    if (error != std::errc{} || end != q) return Conversion::unsure;  // out of range: ask sscanf
    p_ = q;
    return Conversion::assigned;
  }

  // A word of the format, matched byte by byte.
  bool literal(const char* word) noexcept {
    const std::size_t n = std::strlen(word);
    if (std::strncmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

 private:
  const char* p_;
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

}  // namespace

std::optional<float> readTransformScale(const char* text) noexcept {
  Cursor in{text};
  float values[3] = {};
  for (int i = 0; i < 3; ++i) {
    switch (in.number(values[i])) {
      case Conversion::assigned: break;
      case Conversion::failed: return std::nullopt;
      case Conversion::unsure: return scaleBySscanf(text);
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
      case Conversion::assigned: break;
      case Conversion::failed: return std::nullopt;
      case Conversion::unsure: return strokeBySscanf(text);
    }
  }
  return r;
}

std::size_t writeStroke(std::span<char> out, const Rectangle& r) noexcept {
  const float values[4] = {r.x, r.y, r.w, r.h};
  const bool finite = std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
  if (!finite) {  // "inf", "nan", "-nan" as the C library spells them
    const int n = std::snprintf(out.data(), out.size(), "%.2f %.2f %.2f %.2f ESPrs\r\n", static_cast<double>(r.x),
                                static_cast<double>(r.y), static_cast<double>(r.w), static_cast<double>(r.h));
    return n > 0 ? std::min(static_cast<std::size_t>(n), out.size() - 1) : 0;
  }
  char* p = out.data();
  char* const end = out.data() + out.size() - 1;
  for (const float v : values) {
    p = std::to_chars(p, end, static_cast<double>(v), std::chars_format::fixed, 2).ptr;
    *p++ = ' ';
  }
  constexpr char kName[] = "ESPrs\r\n";
  std::memcpy(p, kName, sizeof kName);  // with its NUL
  return static_cast<std::size_t>(p - out.data()) + sizeof kName - 1;
}

}  // namespace vezel4::filter::detail
